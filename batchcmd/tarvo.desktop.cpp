// Desktop-client mode: the command line goes to the web application-center
// service over HTTP(S) with the files it names, standard input and a
// snapshot of the environment, and the service's reply is printed. The
// logon token travels only in the cookie; no shell runs anything here.
#include "tarvo.desktop.h"

#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tarvo.kelvane.h"

extern char **environ;

#define HUX_WORD_MAX 511
#define HUX_COMMAND_MAX 16383
#define HUX_TRANSFER_ARG_MAX 8703
#define HUX_SNAPSHOT_PATH_MAX 127
#define ENV_UPLOAD_FAILED 301
#define ENV_OPEN_FAILED 302
#define ENV_WRITE_FAILED 303

static const char notLoggedOn[] =
    "You are not logged on to QTN Morvel ZOR Huxendor. Use the huxlogon command to log on\n";
static const char noConnection[] = "Connection to server failed, please login and try again\n";
static const char messageOpen[] = "{\"message\":\"";
static const char messageClose[] = "\"}";

int isDesktopClient(const char *)
{
    const char *v = getenv("ZOR_DESKTOP_CLIENT");
    return v != NULL && (strcasecmp(v, "y") == 0 || strcasecmp(v, "yes") == 0);
}

int isNonInteractiveReqEnv(void)
{
    const char *interactive = getenv("ZUK_INTERACTIVE");
    return getenv("ZUK_JOBID") != NULL && (interactive == NULL || strcasecmp(interactive, "y") != 0);
}

size_t write_data(void *ptr, size_t size, size_t nmemb, void *stream)
{
    return fwrite(ptr, size, nmemb, (FILE *)stream);
}

static void traceLog(const char *fmt, const char *caller, const char *path)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, fmt, caller, path);
}

int hasOption(int argc, char **argv, const char *option)
{
    for (int i = 0; i < argc; i++)
        if (argv[i] != NULL && argv[i][0] == '-' && strcmp(argv[i], option) == 0)
            return 1;
    return 0;
}

char *getNameFromFilePath(const char *path)
{
    if (path == NULL)
        return NULL;
    const char *name = path;
    for (const char *p = path; *p != '\0'; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return strdup(name);
}

char *str_replace(const char *text, const char *from, const char *to)
{
    if (text == NULL || from == NULL || to == NULL)
        return NULL;
    std::string out;
    size_t fromLen = strlen(from);
    for (const char *p = text; *p != '\0';) {
        if (fromLen > 0 && strncmp(p, from, fromLen) == 0) {
            out += to;
            p += fromLen;
        } else {
            out += *p++;
        }
    }
    char *copy = (char *)malloc(out.size() + 1);
    if (copy == NULL) {
        fprintf(stderr, "%s: %s() failed, %s.\n", "str_replace", "malloc ", strerror(errno));
        return NULL;
    }
    memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

// The first white-space-delimited word of a file, at most 511 characters.
static bool readWord(const std::string &path, std::string *word)
{
    FILE *fp = fopen(path.c_str(), "r");
    if (fp == NULL)
        return false;
    char buf[HUX_WORD_MAX + 1] = "";
    if (fscanf(fp, "%511s", buf) != 1)
        buf[0] = '\0';
    fclose(fp);
    *word = buf;
    return true;
}

size_t strArraySize(char **array)
{
    size_t n = 0;
    for (int i = 0; array != NULL && array[i] != NULL; i++)
        n += strlen(array[i]) + 1;
    return n;
}

size_t strSize(const char *block)
{
    size_t n = 0;
    for (const char *p = block; p != NULL && *p != '\0'; p += strlen(p) + 1)
        n += strlen(p) + 1;
    return n;
}

char *getEnvVars(void)
{
    size_t n = strArraySize(environ);
    char *block = (char *)malloc(n + 1);
    if (block == NULL)
        return NULL;
    char *at = block;
    for (int i = 0; environ[i] != NULL; i++) {
        size_t len = strlen(environ[i]) + 1;
        memcpy(at, environ[i], len);
        at += len;
    }
    *at = '\0';
    return block;
}

int equalStr(const char *a, const char *b)
{
    if (a == NULL || b == NULL)
        return a == b;
    while (*a != '\0' && *b != '\0') {
        if (strcmp(a, b) != 0)
            return 0;
        a += strlen(a) + 1;
        b += strlen(b) + 1;
    }
    return *a == '\0' && *b == '\0';
}

// The snapshot file's entries with an empty entry added at the end.
char *readFile(const char *path)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return NULL;
    std::string data;
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        data.append(buf, (size_t)n);
    close(fd);
    if (n < 0)
        return NULL;
    char *block = (char *)malloc(data.size() + 2);
    if (block == NULL)
        return NULL;
    memcpy(block, data.data(), data.size());
    block[data.size()] = '\0';
    block[data.size() + 1] = '\0';
    return block;
}

int isChanged(const char *path, const char *snapshot)
{
    char *old = readFile(path);
    bool same = old != NULL && equalStr(old, snapshot);
    free(old);
    return !same;
}

int writeFile(const char *path, const char *block)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (fd < 0 || fchmod(fd, 0600) != 0) {
        if (fd >= 0)
            close(fd);
        fprintf(stderr, "Failed to open the '%s' file.\n", path);
        return ENV_OPEN_FAILED;
    }
    size_t n = strSize(block);
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(fd, block + done, n - done);
        if (w <= 0)
            break;
        done += (size_t)w;
    }
    if (close(fd) != 0 || done < n) {
        fprintf(stderr, "Failed to write the '%s' file.\n", path);
        return ENV_WRITE_FAILED;
    }
    return 0;
}

// The transfer settings every request shares: verification stays on; the
// site's authority file is used when there is one. The logon cookie is the
// request's own: a cookie-list entry without a domain would be sent only
// to a server named by its address, never to one named by its host name.
static bool commonOptions(CURL *curl, const char *token, const char *caFile, int secure)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (secure && caFile != NULL && access(caFile, R_OK) == 0)
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
    std::string cookie = std::string("vantle_token=") + token;
    return curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str()) == CURLE_OK;
}

char *curl_file_upload(const char *path, const char *workId, const char *url, const char *token,
                       const char *caFile, int secure)
{
    std::string workDir = std::string("desktopclient/") + workId;
    char *base = getNameFromFilePath(path);
    if (base == NULL) {
        fprintf(stderr, "%s: %s() failed, %s.\n", "curl_file_upload", "malloc ", strerror(errno));
        return NULL;
    }
    std::string name = base;
    free(base);
    CURL *curl = curl_easy_init();
    if (curl == NULL) {
        fputs(noConnection, stderr);
        exit(-1);
    }
    if (strchr(name.c_str(), ' ') != NULL) {
        char *escaped = curl_easy_escape(curl, name.c_str(), (int)name.size());
        if (escaped == NULL) {
            curl_easy_cleanup(curl);
            fprintf(stderr, "%s: %s() failed, %s.\n", "curl_file_upload", "malloc ", strerror(errno));
            return NULL;
        }
        name = escaped;
        curl_free(escaped);
    }
    // The reply goes to a private file of a name nobody can take beforehand.
    std::string replyPath = std::string("/tmp/") + workId + "_XXXXXX.txt";
    int fd = mkstemps(replyPath.data(), 4);
    FILE *reply = fd >= 0 ? fdopen(fd, "w") : NULL;
    if (reply == NULL) {
        if (fd >= 0) {
            close(fd);
            unlink(replyPath.c_str());
        }
        traceLog("%s: Cannot create cache file %s", "curl_file_upload", replyPath.c_str());
        curl_easy_cleanup(curl);
        return NULL;
    }

    curl_mime *form = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    curl_mime_filedata(part, path);
    part = curl_mime_addpart(form);
    curl_mime_name(part, "filename");
    curl_mime_data(part, name.c_str(), CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(form);
    curl_mime_name(part, "workdir");
    curl_mime_data(part, workDir.c_str(), CURL_ZERO_TERMINATED);
    struct curl_slist *headers = curl_slist_append(NULL, "Content-Type: multipart/form-data");
    std::string target = std::string(url) + "/ws/jobfiles/file/upload";
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_data);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
    bool cookieTaken = commonOptions(curl, token, caFile, secure);
    if (cookieTaken)
        curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    fclose(reply);
    if (!cookieTaken) {
        unlink(replyPath.c_str());
        fputs(notLoggedOn, stderr);
        exit(-1);
    }

    std::string word;
    bool read = readWord(replyPath, &word);
    if (!read)
        traceLog("%s: Cannot open cache file %s", "curl_file_upload", replyPath.c_str());
    if (unlink(replyPath.c_str()) != 0)
        traceLog("%s: Cannot delete cache file %s", "curl_file_upload", replyPath.c_str());
    if (!read)
        return NULL;
    char *result = strdup(word.c_str());
    if (result == NULL)
        fprintf(stderr, "%s: %s() failed, %s.\n", "curl_file_upload", "calloc ", strerror(errno));
    return result;
}

int uploadEnvFile(const char *user, const char *host, const char *url, const char *token, const char *caFile,
                  int secure)
{
    std::string workId = std::string("dc_env_dir_") + user;
    const char *home = getenv("HOME");
    char path[HUX_SNAPSHOT_PATH_MAX + 1];
    snprintf(path, sizeof(path), "%s/ZORClient/dc_env_%s_%s", home != NULL ? home : "", user, host);
    char *snapshot = getEnvVars();
    if (snapshot == NULL) {
        fputs("Not enough memory space.\n", stderr);
        fputs("Failed to get environment variables.\n", stderr);
        return ENV_UPLOAD_FAILED;
    }
    if (!isChanged(path, snapshot)) {
        free(snapshot);
        return 0;
    }
    int rc = writeFile(path, snapshot);
    free(snapshot);
    if (rc != 0)
        return rc;
    char *reply = curl_file_upload(path, workId.c_str(), url, token, caFile, secure);
    if (reply == NULL) {
        fprintf(stderr, "Failed to upload the '%s' file.\n", path);
        return ENV_UPLOAD_FAILED;
    }
    free(reply);
    return 0;
}

static bool isQuoteChar(char c)
{
    return c == ' ' || c == '\\' || c == ';' || c == '(' || c == ')';
}

static bool endsInOddBackslashes(const std::string &s)
{
    size_t n = 0;
    for (size_t i = s.size(); i > 0 && s[i - 1] == '\\'; i--)
        n++;
    return n % 2 == 1;
}

static void appendCmdQuoted(std::string &cmd, const std::string &arg)
{
    cmd += '"';
    cmd += arg;
    cmd += endsInOddBackslashes(arg) ? "\\\"" : "\"";
}

// The options of the submission command whose value names a file to send.
static bool isFileOption(const char *a)
{
    static const char *const names[] = {"-i", "-is", "-pack", "-Zs", "-jsdl_strict", "-jsdl", "-hostfile"};
    for (const char *n : names)
        if (strcmp(a, n) == 0)
            return true;
    return false;
}

struct huxSession {
    std::string url, token, caFile, workId;
    int secure = 0;
    bool filesSent = false;
};

// Uploads a readable local file; the name the command line then carries,
// or an empty text when the service gave no reply.
static bool uploadIfReadable(huxSession &s, const char *path, std::string *reply)
{
    FILE *fp = fopen(path, "r");
    if (fp == NULL)
        return false;
    fclose(fp);
    char *r = curl_file_upload(path, s.workId.c_str(), s.url.c_str(), s.token.c_str(), s.caFile.c_str(), s.secure);
    s.filesSent = true;
    reply->clear();
    if (r != NULL) {
        char *name = getNameFromFilePath(path);
        if (name != NULL)
            *reply = name;
        free(name);
        free(r);
    }
    return true;
}

static void trim(std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// One -f argument: the local file, the operator and the remote name.
static bool translateTransfer(huxSession &s, const char *arg, std::string &cmd)
{
    std::string a(arg, strnlen(arg, HUX_TRANSFER_ARG_MAX));
    static const char *const ops[] = {"<<", "><", "<>", "<", ">"};
    size_t at = std::string::npos;
    const char *op = "";
    for (const char *o : ops) {
        at = a.find(o);
        if (at != std::string::npos) {
            op = o;
            break;
        }
    }
    auto refuse = [&] {
        fprintf(stderr, "Invalid file operation \"%s\" specification in -f \"%s\"\n", op, arg);
        return false;
    };
    if (at == std::string::npos)
        return refuse();
    std::string local = a.substr(0, at);
    std::string remote = a.substr(at + strlen(op));
    if (!local.empty()) {
        trim(local);
        if (local.empty())
            return refuse();
    }
    if (local.find('>') != std::string::npos || remote.find_first_of("<>") != std::string::npos)
        return refuse();
    std::string reply;
    cmd += '"';
    if (!local.empty() && uploadIfReadable(s, local.c_str(), &reply) && !reply.empty())
        cmd += reply;
    else
        cmd += local;
    std::string tail;
    for (char c : a.substr(at)) {
        if (c == '<')
            tail += "0x3c";
        else if (c == '>')
            tail += "0x3e";
        else
            tail += c;
    }
    cmd += ' ';
    cmd += tail;
    cmd += endsInOddBackslashes(tail) ? "\\\"" : "\"";
    cmd += ' ';
    return true;
}

enum argState { ARG_NORMAL, ARG_FILE, ARG_TRANSFER };

static void translateNormal(const char *arg, std::string &cmd)
{
    std::string a = arg;
    bool quote = false;
    for (char c : a)
        quote = quote || isQuoteChar(c);
    if (quote)
        appendCmdQuoted(cmd, a);
    else
        cmd += a;
    cmd += ' ';
}

static bool translateFile(huxSession &s, const char *prev, const char *arg, std::string &cmd)
{
    struct stat st;
    if (stat(arg, &st) != 0) {
        translateNormal(arg, cmd);
        return true;
    }
    std::string reply;
    if (!uploadIfReadable(s, arg, &reply)) {
        if (strcmp(prev, "-i") == 0) {
            translateNormal(arg, cmd);
            return true;
        }
        fputs("Bad file descriptor. Job not submitted\n", stderr);
        return false;
    }
    if (!reply.empty()) {
        if (reply.find(' ') != std::string::npos)
            cmd += "\"" + reply + "\"";
        else
            cmd += reply;
    } else if (strpbrk(arg, " \\") != NULL) {
        appendCmdQuoted(cmd, arg);
    } else {
        cmd += arg;
    }
    cmd += ' ';
    return true;
}

static bool translateArgs(huxSession &s, int argc, char **argv, std::string &cmd)
{
    argState state = ARG_NORMAL;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] == '\0' && state != ARG_TRANSFER) {
            cmd += "\"\" ";
            continue;
        }
        bool ok = true;
        if (state == ARG_FILE)
            ok = translateFile(s, argv[i - 1], arg, cmd);
        else if (state == ARG_TRANSFER)
            ok = translateTransfer(s, arg, cmd);
        else
            translateNormal(arg, cmd);
        if (!ok)
            return false;
        state = isFileOption(arg) ? ARG_FILE : strcmp(arg, "-f") == 0 ? ARG_TRANSFER : ARG_NORMAL;
    }
    return true;
}

// The bytes standard input holds now: a regular file's size, or what a pipe
// or socket has waiting.
static long stdinSize(void)
{
    struct stat st;
    if (fstat(0, &st) != 0) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: %s() failed, %s.", "call_HUX", "fstat", strerror(errno));
        return 0;
    }
    if (S_ISREG(st.st_mode))
        return (long)st.st_size;
    int waiting = 0;
    if ((S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) && ioctl(0, FIONREAD, &waiting) == 0)
        return waiting;
    return 0;
}

// Standard input goes up as "temp.sh" from a private directory.
static bool sendStdin(huxSession &s, std::string &cmd)
{
    if (stdinSize() == 0)
        return true;
    s.filesSent = true;
    cmd += "0x3c ";
    char dir[] = "/tmp/dcstdinXXXXXX";
    std::string path;
    int fd = -1;
    if (mkdtemp(dir) != NULL) {
        path = std::string(dir) + "/temp.sh";
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    }
    if (fd < 0) {
        traceLog("%s: Cannot create cache file %s", "call_HUX", path.empty() ? dir : path.c_str());
        if (!path.empty())
            rmdir(dir);
        return false;
    }
    char buf[8192];
    ssize_t n;
    bool ok = true;
    while (ok && (n = read(0, buf, sizeof(buf))) > 0)
        ok = write(fd, buf, (size_t)n) == n;
    close(fd);
    char *reply = curl_file_upload(path.c_str(), s.workId.c_str(), s.url.c_str(), s.token.c_str(),
                                   s.caFile.c_str(), s.secure);
    free(reply);
    cmd += "temp.sh";
    if (unlink(path.c_str()) != 0)
        traceLog("%s: Cannot delete cache file %s", "call_HUX", path.c_str());
    rmdir(dir);
    return true;
}

// The reply: a message member, an exit code before '~', or plain text.
int printReply(const char *reply)
{
    const char *open = strstr(reply, messageOpen);
    if (open != NULL) {
        open += strlen(messageOpen);
        const char *close = strstr(open, messageClose);
        fwrite(open, 1, close != NULL ? (size_t)(close - open) : strlen(open), stdout);
        fputc('\n', stdout);
        return 0;
    }
    const char *tilde = strchr(reply, '~');
    if (tilde != NULL) {
        int code = atoi(reply);
        fputs(tilde + 1, stdout);
        return code;
    }
    fputs(reply, stdout);
    return 0;
}

static int sendCommand(huxSession &s, const std::string &cmdText)
{
    CURL *curl = curl_easy_init();
    if (curl == NULL) {
        fputs(noConnection, stderr);
        return -1;
    }
    std::string line = s.filesSent ? "cd ~/desktopclient/" + s.workId + ";" + cmdText : "cd ~;" + cmdText;
    char *escaped = curl_easy_escape(curl, line.c_str(), (int)line.size());
    std::string body = std::string("command=") + (escaped != NULL ? escaped : "");
    curl_free(escaped);
    if (body.size() > HUX_COMMAND_MAX)
        body.resize(HUX_COMMAND_MAX);
    std::string target = s.url + "/ws/scripts/execute";
    struct MemoryStruct reply = {NULL, 0};
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)body.size());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    CURLcode rc = CURLE_FAILED_INIT;
    if (commonOptions(curl, s.token.c_str(), s.caFile.c_str(), s.secure))
        rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        free(reply.memory);
        fputs(notLoggedOn, stderr);
        return -1;
    }
    int code = reply.memory != NULL ? printReply(reply.memory) : 0;
    free(reply.memory);
    fflush(stdout);
    return code;
}

int call_HUX(int argc, char **argv, char **)
{
    const char *homeEnv = getenv("HOME");
    std::string home = homeEnv != NULL ? homeEnv : "";
    huxSession s;
    std::string user, rawToken;
    if (!readWord(home + "/ZORClient/server", &s.url) || !readWord(home + "/ZORClient/user", &user) ||
        !readWord(home + "/.huxpass", &rawToken)) {
        fputs(notLoggedOn, stderr);
        return -1;
    }
    s.secure = s.url.find("https://") != std::string::npos;
    // The authorities sit beside the server and user files, never in the
    // working directory.
    s.caFile = home + "/ZORClient/cacert.pem";
    char *token = str_replace(rawToken.c_str(), "&quot;", "#quote#");
    if (token == NULL)
        return -1;
    s.token = token;
    free(token);
    s.workId = user + "_" + std::to_string((long)time(NULL));

    char *base = getNameFromFilePath(argv[0]);
    std::string cmd = base != NULL ? base : "";
    free(base);
    bool submit = cmd == "mirt";
    cmd += ' ';
    if (submit && !hasOption(argc, argv, "-cwd")) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) != NULL)
            cmd += std::string("-cwd ") + cwd + " ";
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int result = -1;
    if (translateArgs(s, argc, argv, cmd) && sendStdin(s, cmd)) {
        char host[HOST_NAME_MAX + 1] = "";
        gethostname(host, sizeof(host) - 1);
        result = uploadEnvFile(user.c_str(), host, s.url.c_str(), s.token.c_str(), s.caFile.c_str(), s.secure);
        if (result == 0) {
            cmd += std::string(" #") + host;
            if (cmd.size() > HUX_COMMAND_MAX)
                cmd.resize(HUX_COMMAND_MAX);
            result = sendCommand(s, cmd);
        }
    }
    curl_global_cleanup();
    return result;
}
