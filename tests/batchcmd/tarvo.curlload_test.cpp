// The command's libcurl entry points, opened at their first use: an option
// of each argument kind and a piece of information reach the library as
// given, on a local file transfer.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>

#include "test_support.h"

using testsupport::TempDir;

namespace {

size_t keep(char *data, size_t size, size_t n, void *out)
{
    ((std::string *)out)->append(data, size * n);
    return size * n;
}

// The body of the file's transfer from offset from, with or without the
// body, and the byte count the library reports.
std::string fetched(const std::string &url, curl_off_t from, long noBody, curl_off_t *count)
{
    std::string body;
    CURL *curl = curl_easy_init();
    EXPECT_NE(curl, nullptr);
    if (curl == nullptr)
        return body;
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, from), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_NOBODY, noBody), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, count), CURLE_OK);
    curl_easy_cleanup(curl);
    return body;
}

TEST(CurlLoad, OptionsOfEachKindAndInformationReachTheLibrary)
{
    TempDir dir;
    std::string path = dir.path() + "/body";
    testsupport::writeFile(path, "0123456789");
    curl_off_t count = -1;
    EXPECT_EQ(fetched("file://" + path, 4, 0L, &count), "456789");
    EXPECT_EQ(count, 6);
    EXPECT_EQ(fetched("file://" + path, 0, 1L, &count), "");
    EXPECT_EQ(count, 0);
}

}  // namespace
