#include "platform/net/curltext.h"

#include <QString>

#include <curl/curl.h>

#include <gtest/gtest.h>

// Every code libcurl can give reads as a Spanish sentence of its own, never
// as libcurl's English text; a code past the known ones too.
TEST(CurlText, EveryCodeReadsInSpanish)
{
    EXPECT_EQ(net::curlText(CURLE_OK), QString());
    for (int code = 1; code <= int(CURL_LAST) + 1; ++code) {
        SCOPED_TRACE(code);
        const QString text = net::curlText(code);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.at(0).isUpper()) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
        EXPECT_NE(text, QString::fromUtf8(curl_easy_strerror(CURLcode(code))));
    }
    EXPECT_EQ(net::curlText(CURLE_HTTP_RETURNED_ERROR), QStringLiteral("Falla de comunicación número 22."));
}
