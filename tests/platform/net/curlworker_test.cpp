#include "platform/net/curlworker.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CurlWorker, ElLlamadorSigueMientrasElTrabajoEspera)
{
    net::CurlWorker worker;
    const std::thread::id llamador = std::this_thread::get_id();
    std::thread::id delTrabajo;
    int ociosas = 0;
    bool anidada = true;
    bool siempreEnElLlamador = true;
    QElapsedTimer reloj;
    reloj.start();
    const bool corrio = worker.run(
        [&] {
            delTrabajo = std::this_thread::get_id();
            std::this_thread::sleep_for(300ms);
        },
        [&] {
            ++ociosas;
            siempreEnElLlamador = siempreEnElLlamador && std::this_thread::get_id() == llamador;
            // A job of this worker is under way: a second one is refused.
            anidada = worker.run([] {});
            EXPECT_TRUE(worker.busy());
        },
        20);
    EXPECT_TRUE(corrio);
    EXPECT_NE(delTrabajo, llamador);
    EXPECT_TRUE(siempreEnElLlamador);
    EXPECT_FALSE(anidada);
    EXPECT_GE(ociosas, 5);
    EXPECT_FALSE(worker.busy());

    // A short job calls no idle function; an exception of the job reaches
    // the caller, and the worker serves the next job.
    ociosas = 0;
    EXPECT_TRUE(worker.run([] {}, [&] { ++ociosas; }, 1000));
    EXPECT_EQ(ociosas, 0);
    EXPECT_THROW(worker.run([] { throw std::runtime_error("falla"); }), std::runtime_error);
    int hechos = 0;
    EXPECT_TRUE(worker.run([&] { ++hechos; }));
    EXPECT_EQ(hechos, 1);
}

// A port of 127.0.0.1 that takes connections and never says a word.
class Mudo
{
public:
    Mudo()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&a), largo) == 0 && ::listen(m_socket, 8) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&a), &largo) == 0)
            m_puerto = ntohs(a.sin_port);
    }
    ~Mudo() { ::close(m_socket); }
    int puerto() const { return m_puerto; }

private:
    int m_socket = -1;
    int m_puerto = 0;
};

// A server that never greets: the request waits for the reply until cut()
// ends it, and libcurl then closes the connection without waiting on it.
TEST(CurlWorker, CortarTerminaLaEsperaYElCierre)
{
    Mudo mudo;
    ASSERT_NE(mudo.puerto(), 0);
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    CURL *easy = curl_easy_init();
    ASSERT_TRUE(easy);
    const std::string url = "smtp://127.0.0.1:" + std::to_string(mudo.puerto());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    net::CurlWorker worker;
    worker.track(easy);

    CURLcode resultado = CURLE_OK;
    QElapsedTimer reloj;
    reloj.start();
    ASSERT_TRUE(worker.run([&] { resultado = curl_easy_perform(easy); },
                           [&] {
                               if (reloj.elapsed() >= 300)
                                   worker.cut();
                           }));
    EXPECT_NE(resultado, CURLE_OK);
    EXPECT_LT(reloj.elapsed(), 5000);

    // Until the next run no new connection is made.
    ASSERT_TRUE(worker.run([&] { resultado = curl_easy_perform(easy); }, [&] { worker.cut(); }, 1));
    EXPECT_NE(resultado, CURLE_OK);

    reloj.restart();
    ASSERT_TRUE(worker.run([&] { curl_easy_cleanup(easy); }));
    EXPECT_LT(reloj.elapsed(), 5000);
}

} // namespace
