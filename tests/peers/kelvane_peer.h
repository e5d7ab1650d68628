// The analytics data service peer (kelvane_peer.py, Python's http.server on
// 127.0.0.1) as the tests start it: a script of replies in, the requests it
// read out; and a throwaway certificate authority with a server certificate
// for 127.0.0.1, made by openssl.
#ifndef KELVANE_PEER_H
#define KELVANE_PEER_H

#include <signal.h>
#include <stdio.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <cjson/cJSON.h>

#include "peers/quiet.h"
#include "test_support.h"

namespace peers {

// Runs an HTTP or HTTPS service in a python3 child process and reads back what it logged.
// KelvanePeer writes the script into its own temporary directory, forks through forkQuiet and
// takes the port from the first number the child prints. requests() later turns the log, one JSON
// document per line, into KelvaneRequest values. makeTestCertificates makes the PEM files whose
// paths can be given as cert and key. A failed start shows only as port 0, so ok() has to be
// checked before the port is used.
struct KelvaneRequest {
    std::string line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int peerPort = 0;
    // Names are compared without regard to case and the first match wins. An absent header and one
    // with an empty value both give an empty string.
    std::string header(const std::string &name) const
    {
        for (const auto &h : headers)
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
                return h.second;
        return "";
    }
};

// openssl req/x509 in the directory: ca.pem, server.pem, server.key for
// IP 127.0.0.1 (subjectAltName), and other.pem/other.key signed by nobody.
inline bool makeTestCertificates(const testsupport::TempDir &dir)
{
    std::string d = testsupport::shellQuote(dir.path());
    int status = 0;
    // The && chain stops at the first openssl command that fails, and its exit status becomes the
    // result. The order matters: server.csr is signed with the ca.pem and ca.key made before it.
    testsupport::run(
        "cd " + d + " && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=testca "
        "  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign >/dev/null 2>&1 && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 >/dev/null 2>&1 && "
        "printf 'subjectAltName=IP:127.0.0.1\\n' > ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "  -extfile ext >/dev/null 2>&1 && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 -subj /CN=127.0.0.1 "
        "  -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1",
        &status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class KelvanePeer {
public:
    // script: the JSON script of kelvane_peer.py; cert and key make it HTTPS.
    explicit KelvanePeer(const std::string &script, const std::string &cert = "", const std::string &key = "")
    {
        std::string scriptPath = dir_.write("script.json", script);
        log_ = dir_.write("log", "");
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = forkQuiet();
        if (pid_ == 0) {
            // The pipe becomes the child's standard output, which survives the exec, so the port
            // the script prints reaches the parent.
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::string peer = std::string(TEST_PEERS_DIR) + "/kelvane_peer.py";
            if (cert.empty())
                execlp("python3", "python3", peer.c_str(), "--script", scriptPath.c_str(), "--log", log_.c_str(),
                       (char *)NULL);
            else
                execlp("python3", "python3", peer.c_str(), "--script", scriptPath.c_str(), "--log", log_.c_str(),
                       "--cert", cert.c_str(), "--key", key.c_str(), (char *)NULL);
            _exit(127);
        }
        // Without this close the parent would hold a write end itself, and the read below would
        // block forever if the child died before printing a port. With it, fscanf meets end of
        // file and the port stays 0.
        close(fds[1]);
        FILE *in = fdopen(fds[0], "r");
        if (in != NULL && fscanf(in, "%d", &port_) != 1)
            port_ = 0;
        if (in != NULL)
            fclose(in);
    }
    ~KelvanePeer()
    {
        // The guard matters because pid_ is -1 when no child was started, and kill with -1 signals
        // every process the caller may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, NULL, 0);
        }
    }
    KelvanePeer(const KelvanePeer &) = delete;
    KelvanePeer &operator=(const KelvanePeer &) = delete;
    int port() const { return port_; }
    bool ok() const { return port_ > 0; }
    std::vector<KelvaneRequest> requests() const
    {
        std::vector<KelvaneRequest> all;
        std::string text = testsupport::readFile(log_);
        // Only text ended by a newline is parsed, so a record still being written is left for a
        // later call. Each call reads the whole log again from its start.
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            cJSON *doc = cJSON_Parse(text.substr(at, end - at).c_str());
            if (doc == NULL)
                continue;
            KelvaneRequest r;
            r.line = cJSON_GetStringValue(cJSON_GetObjectItem(doc, "line"));
            r.body = cJSON_GetStringValue(cJSON_GetObjectItem(doc, "body"));
            r.peerPort = (int)cJSON_GetNumberValue(cJSON_GetObjectItem(doc, "peer"));
            cJSON *h;
            // Each header is a two-element array of name and value, which keeps repeated headers
            // and their order.
            cJSON_ArrayForEach(h, cJSON_GetObjectItem(doc, "headers"))
                r.headers.emplace_back(cJSON_GetStringValue(cJSON_GetArrayItem(h, 0)),
                                       cJSON_GetStringValue(cJSON_GetArrayItem(h, 1)));
            all.push_back(r);
            cJSON_Delete(doc);
        }
        return all;
    }

private:
    testsupport::TempDir dir_;
    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace peers

#endif
