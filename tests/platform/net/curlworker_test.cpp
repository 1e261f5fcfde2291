#include "platform/net/curlworker.h"

#include "tests/common/puertomudo.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The calling thread sleeps through a job: its watch runs on it when the
// job has not ended at once, then only when the job gives news (wake()) or
// when the time the watch asked for has come, never sooner.
TEST(CurlWorker, ElLlamadorDuermeHastaQueHayAlgoQueHacer)
{
    net::CurlWorker worker;
    const std::thread::id llamador = std::this_thread::get_id();
    std::thread::id delTrabajo;
    std::atomic<int> vistas{0};
    bool anidada = true;
    bool siempreEnElLlamador = true;
    const bool corrio = worker.run(
        [&] {
            delTrabajo = std::this_thread::get_id();
            while (vistas.load() < 1)
                std::this_thread::sleep_for(1ms);
            // Three pieces of news, each seen before the next.
            for (int i = 1; i <= 3; ++i) {
                worker.wake();
                while (vistas.load() < i + 1)
                    std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(200ms);
        },
        {[&] {
             ++vistas;
             siempreEnElLlamador = siempreEnElLlamador && std::this_thread::get_id() == llamador;
             // A job of this worker is under way: a second one is refused.
             anidada = worker.run([] {});
             EXPECT_TRUE(worker.busy());
             return -1;
         },
         false});
    EXPECT_TRUE(corrio);
    EXPECT_NE(delTrabajo, llamador);
    EXPECT_TRUE(siempreEnElLlamador);
    EXPECT_FALSE(anidada);
    EXPECT_EQ(vistas.load(), 4);
    EXPECT_FALSE(worker.busy());

    // A watch that asks for 100 ms is called again after 100 ms, not sooner.
    QElapsedTimer reloj;
    reloj.start();
    QList<qint64> llamadas;
    const auto cada100 = [&] {
        llamadas << reloj.elapsed();
        return 100;
    };
    EXPECT_TRUE(worker.run([] { std::this_thread::sleep_for(550ms); }, {cada100, false}));
    ASSERT_GE(llamadas.size(), 2);
    EXPECT_LE(llamadas.size(), 7);
    for (qsizetype i = 1; i < llamadas.size(); ++i)
        EXPECT_GE(llamadas.at(i) - llamadas.at(i - 1), 99) << i;

    // An exception of the job reaches the caller, and the worker serves the
    // next job.
    EXPECT_THROW(worker.run([] { throw std::runtime_error("falla"); }), std::runtime_error);
    int hechos = 0;
    EXPECT_TRUE(worker.run([&] { ++hechos; }));
    EXPECT_EQ(hechos, 1);
}

// Asked to, the calling thread handles its events while the job runs (a
// timer of its windows keeps firing), and the end of the job wakes it from
// its event loop at once; otherwise it sleeps through them.
TEST(CurlWorker, LosEventosDelLlamadorCorrenSiLoPide)
{
    for (const bool eventos : {true, false}) {
        SCOPED_TRACE(eventos);
        net::CurlWorker worker;
        int disparos = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++disparos; });
        timer.start(50);
        QElapsedTimer reloj;
        reloj.start();
        std::atomic<qint64> fin{0};
        EXPECT_TRUE(worker.run(
            [&] {
                std::this_thread::sleep_for(400ms);
                fin = reloj.elapsed();
            },
            {{}, eventos}));
        const qint64 vuelta = reloj.elapsed();
        timer.stop();
        if (eventos)
            EXPECT_GE(disparos, 4);
        else
            EXPECT_EQ(disparos, 0);
        EXPECT_LT(vuelta - fin.load(), 250);
    }
}

// A request asked for by an event that another request's wait handles is
// refused at once, with nothing run: run inside, it would hold the outer
// request past its own limits. Once the wait is over a request runs again.
TEST(CurlWorker, UnPedidoDesdeDentroDeOtraEsperaSeRechaza)
{
    net::CurlWorker exterior;
    net::CurlWorker interior;
    bool aceptado = true;
    bool corrio = false;
    qint64 rechazoMs = -1;
    QTimer::singleShot(50, [&] {
        QElapsedTimer r;
        r.start();
        aceptado = interior.run([&] {
            corrio = true;
            std::this_thread::sleep_for(600ms);
        }, {{}, true});
        rechazoMs = r.elapsed();
    });
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_TRUE(exterior.run([] { std::this_thread::sleep_for(400ms); }, {{}, true}));
    EXPECT_LT(reloj.elapsed(), 650);
    EXPECT_FALSE(aceptado);
    EXPECT_FALSE(corrio);
    EXPECT_LT(rechazoMs, 100);
    EXPECT_TRUE(interior.run([&] { corrio = true; }, {{}, true}));
    EXPECT_TRUE(corrio);
}

// A server that never greets: the request waits for the reply until cut()
// ends it, and libcurl then closes the connection without waiting on it.
TEST(CurlWorker, CortarTerminaLaEsperaYElCierre)
{
    PuertoMudo mudo;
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
    const auto cortaA300 = [&] {
        const qint64 falta = 300 - reloj.elapsed();
        if (falta > 0)
            return int(falta);
        worker.cut();
        return -1;
    };
    ASSERT_TRUE(worker.run([&] { resultado = curl_easy_perform(easy); }, {cortaA300, false}));
    EXPECT_NE(resultado, CURLE_OK);
    EXPECT_LT(reloj.elapsed(), 5000);

    // Until the next run no new connection is made.
    const auto cortaYa = [&] {
        worker.cut();
        return -1;
    };
    ASSERT_TRUE(worker.run([&] { resultado = curl_easy_perform(easy); }, {cortaYa, false}));
    EXPECT_NE(resultado, CURLE_OK);

    reloj.restart();
    ASSERT_TRUE(worker.run([&] { curl_easy_cleanup(easy); }));
    EXPECT_LT(reloj.elapsed(), 5000);
}

} // namespace
