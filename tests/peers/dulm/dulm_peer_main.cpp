// A stand-in for the interactive I/O helper, started by the remote task
// start as <dir>/dulm <descriptor> <mode>: it does the hand-shake (reads
// the client's pid, answers with a port), then answers the control codes
// as the helper's protocol fixes them and writes one line per message to
// the file named by DULM_PEER_LOG. DULM_PEER_ANSWER="code=answer,..."
// replaces the answer code of a request code; DULM_PEER_STDIN="1,2,3" is
// the task list a get-standard-input request is answered with.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

static const char *logPath;

static void logLine(const std::string &line)
{
    if (logPath == NULL)
        return;
    int fd = open(logPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    std::string l = line + "\n";
    if (write(fd, l.data(), l.size()) < 0) {
    }
    close(fd);
}

static bool readAll(int fd, void *buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, (char *)buf + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += (size_t)r;
    }
    return true;
}

static bool writeAll(int fd, const void *buf, size_t n)
{
    return write(fd, buf, n) == (ssize_t)n;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int fd = atoi(argv[1]);
    logPath = getenv("DULM_PEER_LOG");
    std::map<int, int> answers = {{2, 3}, {3, 3}, {4, 5}, {5, 5}, {6, 6}, {7, 6}, {8, 8}, {9, 10}};
    if (const char *spec = getenv("DULM_PEER_ANSWER")) {
        std::string s = spec;
        size_t at = 0;
        while (at < s.size()) {
            size_t comma = s.find(',', at);
            std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            size_t eq = item.find('=');
            if (eq != std::string::npos)
                answers[atoi(item.substr(0, eq).c_str())] = atoi(item.substr(eq + 1).c_str());
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
    }
    std::vector<int32_t> stdinTasks;
    if (const char *list = getenv("DULM_PEER_STDIN"))
        for (const char *p = list; *p != '\0';) {
            stdinTasks.push_back((int32_t)strtol(p, (char **)&p, 10));
            if (*p == ',')
                p++;
        }

    int32_t clientPid = 0;
    if (!readAll(fd, &clientPid, sizeof(clientPid)))
        return 1;
    logLine("start mode=" + std::string(argv[2]) + " fd=" + argv[1] + " client=" + std::to_string(clientPid));
    uint16_t port = htons(4321);
    if (!writeAll(fd, &port, sizeof(port)))
        return 1;

    for (;;) {
        int32_t head[2];
        if (!readAll(fd, head, sizeof(head)))
            return 0;
        int code = head[0];
        // Messages 0, 4, 5 and 8 carry the announced number of bytes;
        // the others carry a value in the second word.
        std::vector<char> rest;
        if (code == 0 || code == 4 || code == 5 || code == 8) {
            if (head[1] < 0 || head[1] > 1 << 20)
                return 1;
            rest.resize((size_t)head[1]);
            if (!readAll(fd, rest.data(), rest.size()))
                return 1;
        }
        std::string line = "msg " + std::to_string(code) + " " + std::to_string(head[1]);
        for (size_t i = 0; i + 4 <= rest.size() && (code != 8 || i < 8); i += 4) {
            int32_t w;
            memcpy(&w, rest.data() + i, 4);
            line += " " + std::to_string(w);
        }
        if (code == 8 && rest.size() > 8)
            line += " text=" + std::string(rest.data() + 8, rest.size() - 8 - 1) + "|" +
                    std::to_string((int)rest.back());
        logLine(line);
        if (code == 0)
            continue;
        int32_t answer[2] = {answers.count(code) ? answers[code] : 0, 0};
        if (code == 5) {
            answer[1] = (int32_t)(4 * stdinTasks.size());
            if (!writeAll(fd, answer, sizeof(answer)) ||
                !writeAll(fd, stdinTasks.data(), 4 * stdinTasks.size()))
                return 1;
            continue;
        }
        if (!writeAll(fd, answer, sizeof(answer)))
            return 1;
        if (code == 6 && answer[0] == 6)
            return 0;
    }
}
