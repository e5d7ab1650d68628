// Working directory as the user sees it: PWD (or CWD) when it names the
// current directory, which keeps symbolic links in the name; otherwise
// the physical path from getcwd.
#include "zo.h"
#include "lib.cwd.h"
#include "lib.osal.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

char *mygetwd_(char *buf)
{
    static char temp_buff[ZO_PATH_BUF];
    if (buf == NULL)
        return NULL;
    const char *pwd = getenv("PWD");
    if (pwd == NULL)
        pwd = getenv("CWD");
    struct stat named, here;
    // A name too long for the caller's buffer falls back to getcwd.
    if (pwd != NULL && strlen(pwd) < ZO_PATH_BUF && stat(pwd, &named) == 0
        && stat(".", &here) == 0 && named.st_dev == here.st_dev && named.st_ino == here.st_ino) {
        memcpy(buf, pwd, strlen(pwd) + 1);
        return buf;
    }
    if (getcwd(temp_buff, sizeof(temp_buff)) == NULL)
        return NULL;
    memcpy(buf, temp_buff, strlen(temp_buff) + 1);
    return buf;
}
