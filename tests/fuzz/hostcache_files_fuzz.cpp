// The files of the newer host-name cache as its start reads them: the
// product hosts file an administrator writes, or the DNS cache file a
// daemon keeps, then the first look-ups by name and by address, the
// cache-bypassing reads of the hosts file, and for a daemon the rebuild,
// the flush and the read-back of what it wrote. The first input byte
// chooses the file and the settings; the rest is the file.
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zo.h"
#include "lib.host.h"

// The build links this target with the library's resolver calls wrapped:
// numeric addresses are answered, no name is, so that only the files
// name hosts and nothing leaves the machine.
extern "C" int __real_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                                  struct addrinfo **result);
extern "C" int __wrap_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                                  struct addrinfo **result)
{
    struct addrinfo numeric;
    memset(&numeric, 0, sizeof numeric);
    if (hints != NULL)
        numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    return __real_getaddrinfo(node, service, &numeric, result);
}

extern "C" int __wrap_getnameinfo(const struct sockaddr *, socklen_t, char *, socklen_t, char *, socklen_t, int)
{
    return EAI_NONAME;
}

namespace {

enum : uint8_t {
    MODE_DNS_CACHE_FILE = 0x01,  // a daemon's DNS cache file, else the product hosts file
    MODE_BYPASS_CACHE = 0x02,    // look-ups read the hosts file afresh
    MODE_IPV6 = 0x04,            // IPv6 addresses are read
    MODE_STRIP_DOMAINS = 0x08,
    MODE_ORDERED = 0x10,         // preferred mask and IPv6 first
    MODE_REFRESH = 0x20,         // look-ups renew what the cache holds
    MODE_NON_SHARED = 0x40,      // the DNS cache file in the temporary directory
    MODE_LOGGED = 0x80,          // every log class on, and the cache's text view
};

// Words looked up from each input, enough to meet its first lines.
const size_t LOOKUP_WORDS = 8;

std::string confDir, tmpDir;

time_t fixedClock(time_t *out)
{
    const time_t now = 1700000000;
    if (out != NULL)
        *out = now;
    return now;
}

void discardLog(int, const char *) {}

void startCache(uint8_t mode)
{
    union nsInitSlot block[NS_INIT_SLOTS];
    memset(block, 0, sizeof block);
    block[0].text = confDir.c_str();
    block[3].text = (mode & MODE_BYPASS_CACHE) ? "y" : NULL;
    block[5].text = (mode & MODE_STRIP_DOMAINS) ? "lab:example.com" : NULL;
    block[6].text = (mode & MODE_ORDERED) ? "y" : NULL;
    block[7].text = (mode & MODE_ORDERED) ? "10.0.0.0/8" : NULL;
    block[8].logFn = discardLog;
    block[9].num = (mode & MODE_LOGGED) ? -1 : 0;
    block[14].num = (mode & MODE_NON_SHARED) ? 1 : 0;
    block[15].text = tmpDir.c_str();
    block[16].num = (mode & MODE_DNS_CACHE_FILE) ? 1 : 0;
    ns_init_(block);
}

void checkChain(struct addrinfo *ai)
{
    // A found host always has its official name on the head.
    if (ai != NULL && ai->ai_canonname == NULL)
        __builtin_trap();
    ns_freeaddrinfo(ai);
}

void lookUp(const std::vector<std::string> &words, uint8_t mode)
{
    int flags = (mode & MODE_REFRESH) ? NS_FLAG_REFRESH : 0;
    char name[1025];
    for (const std::string &w : words) {
        checkChain(ns_getAddrinfoByNameEx_(w.c_str(), flags));
        ns_getHostNameByNameNoCache_(w.c_str(), name, sizeof name);
        struct sockaddr_storage ss;
        memset(&ss, 0, sizeof ss);
        if (sockaddr_pton((struct sockaddr *)&ss, w.c_str()) != 0)
            continue;
        ns_getHostNameBySockaddrEx_((struct sockaddr *)&ss, name, sizeof name, flags);
        checkChain(ns_getAddrinfoBySockaddrEx_((struct sockaddr *)&ss, flags));
    }
    if (mode & MODE_LOGGED) {
        char *text = NULL;
        ns_getHostCacheStr("ALL_HOSTS", &text);
        free(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    confDir = fuzz::workDir("hostcache_files_fuzz");
    tmpDir = confDir + "/tmp";
    if (mkdir(tmpDir.c_str(), 0700) != 0)
        abort();
    atexit([] {
        unlink((confDir + "/hosts").c_str());
        unlink((confDir + "/.hosts.dnscache").c_str());
        unlink((tmpDir + "/.hosts.dnscache").c_str());
        rmdir(tmpDir.c_str());
        rmdir(confDir.c_str());
    });
    // The local host's name is fixed, not looked up (and kept) by a
    // loopback address of some input.
    setenv("VIRTUAL_HOSTNAME", "fuzzhost", 1);
    ns_setClock_(fixedClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzz::asksForLongRange(data, size))
        return 0;
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    bool daemon = (mode & MODE_DNS_CACHE_FILE) != 0;
    std::string dnsFile = ((mode & MODE_NON_SHARED) ? tmpDir : confDir) + "/.hosts.dnscache";
    // Only this input's file is there to read.
    unlink((confDir + "/hosts").c_str());
    unlink((confDir + "/.hosts.dnscache").c_str());
    unlink((tmpDir + "/.hosts.dnscache").c_str());
    fuzz::writeFile(daemon ? dnsFile : confDir + "/hosts", in.data, in.size);

    ns_dropHostCache_();
    controlSupport4IPv6((mode & MODE_IPV6) ? 1 : 0);
    setDaemonMode(daemon ? 1 : 0);
    startCache(mode);
    std::vector<std::string> words = fuzz::firstWords(std::string((const char *)in.data, in.size), LOOKUP_WORDS);
    lookUp(words, mode);
    if (daemon) {
        ns_rebuildHostCache();
        lookUp(words, mode);
        // What the daemon writes, its next start reads.
        flushHostDNSNameCacheToFile();
        ns_dropHostCache_();
        startCache(mode);
        lookUp(words, mode);
    }
    ns_dropHostCache_();
    setDaemonMode(0);
    return 0;
}
