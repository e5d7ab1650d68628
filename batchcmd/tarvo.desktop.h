// Desktop-client mode: the command line goes to the web application-center
// service with the files it names and a snapshot of the environment, and
// the service's answer gives the output and the exit code.
#ifndef TARVO_DESKTOP_H
#define TARVO_DESKTOP_H

#include <stddef.h>

int isDesktopClient(const char *unused);
int isNonInteractiveReqEnv(void);
// Sends the command line to the application-center service; the exit code.
int call_HUX(int argc, char **argv, char **unused);
// Prints the service's reply to a command on standard output; the exit
// code it carries (0 when it carries none).
int printReply(const char *reply);
char *curl_file_upload(const char *path, const char *workId, const char *url, const char *token,
                       const char *caFile, int secure);
int uploadEnvFile(const char *user, const char *host, const char *url, const char *token, const char *caFile,
                  int secure);
size_t write_data(void *ptr, size_t size, size_t nmemb, void *stream);
int hasOption(int argc, char **argv, const char *option);
char *getNameFromFilePath(const char *path);
char *str_replace(const char *text, const char *from, const char *to);
char *getEnvVars(void);
int isChanged(const char *path, const char *snapshot);
int writeFile(const char *path, const char *block);
char *readFile(const char *path);
int equalStr(const char *a, const char *b);
size_t strSize(const char *block);
size_t strArraySize(char **array);

#endif
