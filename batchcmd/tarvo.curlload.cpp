// libcurl is opened at its first use, not when the command starts: its
// TLS, Kerberos and LDAP libraries cost every run some thirty objects to
// load and relocate, and only the desktop upload and the analytics
// questions ever need them. These are the entry points the command calls,
// each passed on to the library's own; without the library they fail as
// libcurl reports a failure.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <stdarg.h>

namespace {

enum curlEntry {
    CE_GLOBAL_INIT,
    CE_GLOBAL_CLEANUP,
    CE_EASY_INIT,
    CE_EASY_SETOPT,
    CE_EASY_GETINFO,
    CE_EASY_PERFORM,
    CE_EASY_CLEANUP,
    CE_EASY_ESCAPE,
    CE_FREE,
    CE_MIME_INIT,
    CE_MIME_ADDPART,
    CE_MIME_NAME,
    CE_MIME_FILEDATA,
    CE_MIME_DATA,
    CE_MIME_FREE,
    CE_SLIST_APPEND,
    CE_SLIST_FREE_ALL,
    CE_COUNT
};

const char *const curlEntryNames[CE_COUNT] = {
    "curl_global_init", "curl_global_cleanup", "curl_easy_init",    "curl_easy_setopt", "curl_easy_getinfo",
    "curl_easy_perform", "curl_easy_cleanup",  "curl_easy_escape",  "curl_free",        "curl_mime_init",
    "curl_mime_addpart", "curl_mime_name",     "curl_mime_filedata", "curl_mime_data",  "curl_mime_free",
    "curl_slist_append", "curl_slist_free_all",
};

void *curlEntries[CE_COUNT];
bool curlOpened = false;

// The library's function of the entry, NULL when the library or the
// function cannot be had; the library is opened once.
template <typename F> F curlEntry_(curlEntry e)
{
    if (!curlOpened) {
        curlOpened = true;
        void *lib = dlopen(TARVO_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        for (int i = 0; lib != NULL && i < CE_COUNT; i++)
            curlEntries[i] = dlsym(lib, curlEntryNames[i]);
    }
    return (F)curlEntries[e];
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    auto f = curlEntry_<CURLcode (*)(long)>(CE_GLOBAL_INIT);
    return f != NULL ? f(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void)
{
    // Nothing to clean when the library was never opened.
    if (!curlOpened)
        return;
    auto f = curlEntry_<void (*)(void)>(CE_GLOBAL_CLEANUP);
    if (f != NULL)
        f();
}

CURL *curl_easy_init(void)
{
    auto f = curlEntry_<CURL *(*)(void)>(CE_EASY_INIT);
    return f != NULL ? f() : NULL;
}

// libcurl's prototypes end these two's named parameters with an enum.
// clang warns that va_start after one is undefined, as the enum promotes to
// int; on the ABIs built here the enum is passed as that int, and libcurl's
// own definitions take their arguments after it the same way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wvarargs"

// The option's number tells the type of its one argument.
CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...)
{
    auto f = curlEntry_<CURLcode (*)(CURL *, CURLoption, ...)>(CE_EASY_SETOPT);
    if (f == NULL)
        return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        long v = va_arg(ap, long);
        rc = f(curl, option, v);
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        curl_off_t v = va_arg(ap, curl_off_t);
        rc = f(curl, option, v);
    } else {
        void *v = va_arg(ap, void *);
        rc = f(curl, option, v);
    }
    va_end(ap);
    return rc;
}

// Every piece of information is written through the one pointer given.
CURLcode curl_easy_getinfo(CURL *curl, CURLINFO info, ...)
{
    auto f = curlEntry_<CURLcode (*)(CURL *, CURLINFO, ...)>(CE_EASY_GETINFO);
    if (f == NULL)
        return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    void *out = va_arg(ap, void *);
    va_end(ap);
    return f(curl, info, out);
}

#pragma GCC diagnostic pop

CURLcode curl_easy_perform(CURL *curl)
{
    auto f = curlEntry_<CURLcode (*)(CURL *)>(CE_EASY_PERFORM);
    return f != NULL ? f(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL *curl)
{
    auto f = curlEntry_<void (*)(CURL *)>(CE_EASY_CLEANUP);
    if (f != NULL)
        f(curl);
}

char *curl_easy_escape(CURL *curl, const char *text, int length)
{
    auto f = curlEntry_<char *(*)(CURL *, const char *, int)>(CE_EASY_ESCAPE);
    return f != NULL ? f(curl, text, length) : NULL;
}

void curl_free(void *p)
{
    auto f = curlEntry_<void (*)(void *)>(CE_FREE);
    if (f != NULL)
        f(p);
}

curl_mime *curl_mime_init(CURL *curl)
{
    auto f = curlEntry_<curl_mime *(*)(CURL *)>(CE_MIME_INIT);
    return f != NULL ? f(curl) : NULL;
}

curl_mimepart *curl_mime_addpart(curl_mime *mime)
{
    auto f = curlEntry_<curl_mimepart *(*)(curl_mime *)>(CE_MIME_ADDPART);
    return f != NULL ? f(mime) : NULL;
}

CURLcode curl_mime_name(curl_mimepart *part, const char *name)
{
    auto f = curlEntry_<CURLcode (*)(curl_mimepart *, const char *)>(CE_MIME_NAME);
    return f != NULL ? f(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filedata(curl_mimepart *part, const char *path)
{
    auto f = curlEntry_<CURLcode (*)(curl_mimepart *, const char *)>(CE_MIME_FILEDATA);
    return f != NULL ? f(part, path) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart *part, const char *data, size_t size)
{
    auto f = curlEntry_<CURLcode (*)(curl_mimepart *, const char *, size_t)>(CE_MIME_DATA);
    return f != NULL ? f(part, data, size) : CURLE_FAILED_INIT;
}

void curl_mime_free(curl_mime *mime)
{
    auto f = curlEntry_<void (*)(curl_mime *)>(CE_MIME_FREE);
    if (f != NULL)
        f(mime);
}

struct curl_slist *curl_slist_append(struct curl_slist *list, const char *text)
{
    auto f = curlEntry_<struct curl_slist *(*)(struct curl_slist *, const char *)>(CE_SLIST_APPEND);
    return f != NULL ? f(list, text) : NULL;
}

void curl_slist_free_all(struct curl_slist *list)
{
    auto f = curlEntry_<void (*)(struct curl_slist *)>(CE_SLIST_FREE_ALL);
    if (f != NULL)
        f(list);
}
}
