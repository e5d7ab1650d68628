// Live reconfiguration output: the line model printed back as the working
// copy of a file, a one-time backup of the file the daemon read, and the
// file and directory helpers of the engine. Files are written whole into a
// temporary of their own beside them and renamed, so a failure or a crash
// keeps the old.
#include "lib.liveconf.h"
#include "lib.replace.h"
#include "lib.table.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

static const char COPY[] = "LiC_copyFile";
static const char COPY_FAILED[] = "%s: %s() failed, %m.";

// ---- Printing ----

static void writeText(const char *text, FILE *fp)
{
    if (text == NULL)
        return;
    size_t n = strlen(text);
    if (fwrite(text, 1, n, fp) != n)
        LiC_Psis_writeFailed = 1;
}

void LiC_displayItemInfoList(itemInfoEntry *tok, FILE *fp)
{
    if (tok == NULL)
        return;
    if (fp == NULL) {
        if (!LiC_debugOn_())
            return;
        zo_syslog(LOG_DEBUG3, "Item name:%d", tok->kind);
        if (tok->title != NULL)
            zo_syslog(LOG_DEBUG3, "Item title name:%s", tok->title);
    }
    if (tok->subList) {
        listHeader *sub = (listHeader *)tok->data;
        for (itemInfoEntry *t = LIC_LIST_FIRST(sub); t != LIC_LIST_END(sub); t = t->forw)
            LiC_displayItemInfoList(t, fp);
    } else if (fp != NULL) {
        writeText((const char *)tok->data, fp);
    } else {
        zo_syslog(LOG_DEBUG3, "Item data:%s", tok->data != NULL ? (const char *)tok->data : "");
    }
}

static void displayTokens(listHeader *list, FILE *fp)
{
    if (list == NULL)
        return;
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw)
        LiC_displayItemInfoList(t, fp);
}

// A line of text: written to the file, or logged under its heading.
static void displayTextLine(lineEntry *entry, FILE *fp, const char *heading)
{
    if (fp != NULL) {
        writeText((const char *)entry->data, fp);
    } else if (LiC_debugOn_()) {
        zo_syslog(LOG_DEBUG3, "%s", heading);
        zo_syslog(LOG_DEBUG3, "name:%d", entry->kind);
        zo_syslog(LOG_DEBUG3, "data:%s", (const char *)entry->data);
    }
}

void LiC_displayCommentsEntry(lineEntry *entry, FILE *fp)
{
    displayTextLine(entry, fp, "Comments Entry:");
}

void LiC_displayEmptyEntry(lineEntry *entry, FILE *fp)
{
    if (fp != NULL) {
        writeText((const char *)entry->data, fp);
    } else if (LiC_debugOn_()) {
        zo_syslog(LOG_DEBUG3, "EmptyLine Entry:");
        zo_syslog(LOG_DEBUG3, "name:%d\n", entry->kind);
    }
}

void LiC_displayCommonEntry(lineEntry *entry, FILE *fp)
{
    displayTextLine(entry, fp, "Common Entry:");
}

void LiC_displayItemEntry(lineEntry *entry, FILE *fp)
{
    const char *key = (const char *)entry->data;
    if (fp == NULL) {
        if (LiC_debugOn_()) {
            zo_syslog(LOG_DEBUG3, "item name:%d", entry->kind);
            zo_syslog(LOG_DEBUG3, "item data:%s", key != NULL ? key : "");
        }
        return;
    }
    hTab *tab = LiC_getItemTable();
    hEnt *ent = tab != NULL && key != NULL ? h_getEnt_(tab, key) : NULL;
    if (ent == NULL || ent->data == NULL)
        return;
    displayTokens(((item *)ent->data)->itemInfoList, fp);
}

void LiC_displaySection(section *sect, FILE *fp)
{
    if (sect == NULL)
        return;
    if (fp == NULL && LiC_debugOn_()) {
        zo_syslog(LOG_DEBUG3, "Section Name:%s", sect->name != NULL ? sect->name : "");
        if (sect->titleList != NULL) {
            zo_syslog(LOG_DEBUG3, "Section TitleList:");
            displayTokens(sect->titleList, NULL);
        }
        zo_syslog(LOG_DEBUG3, "Section LineList:");
    }
    if (fp == NULL && !LiC_debugOn_())
        return;
    if (sect->lineList == NULL)
        return;
    for (listEntry *e = sect->lineList->forw; e != (listEntry *)sect->lineList; e = e->forw)
        LiC_displayLineEntry((lineEntry *)e, fp);
}

void LiC_displaySectionEntry(lineEntry *entry, FILE *fp)
{
    if (fp == NULL && LiC_debugOn_()) {
        zo_syslog(LOG_DEBUG3, "Section Entry:");
        zo_syslog(LOG_DEBUG3, "name:%d", entry->kind);
    }
    LiC_displaySection((section *)entry->data, fp);
}

void LiC_displayLineEntry(lineEntry *entry, FILE *fp)
{
    if (entry == NULL)
        return;
    switch (entry->kind) {
    case LIC_LINE_COMMENT:
        LiC_displayCommentsEntry(entry, fp);
        break;
    case LIC_LINE_EMPTY:
        LiC_displayEmptyEntry(entry, fp);
        break;
    case LIC_LINE_SECTION:
        LiC_displaySectionEntry(entry, fp);
        break;
    case LIC_LINE_ITEM:
        LiC_displayItemEntry(entry, fp);
        break;
    default:
        LiC_displayCommonEntry(entry, fp);
        break;
    }
}

void LiC_displayItemTable(hTab *table)
{
    if (table == NULL || !LiC_debugOn_())
        return;
    zo_syslog(LOG_DEBUG3, "Item Table:");
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(table, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
        zo_syslog(LOG_DEBUG3, "Item Entry:");
        zo_syslog(LOG_DEBUG3, "key:%s", ent->key);
        if (ent->data != NULL)
            displayTokens(((item *)ent->data)->itemInfoList, NULL);
    }
}

void LiC_displayFileLineList(int fileId)
{
    listHeader *list = LiC_getFileLineList(fileId);
    if (list == NULL || !LiC_debugOn_())
        return;
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw)
        LiC_displayLineEntry((lineEntry *)e, NULL);
    LiC_displayItemTable(LiC_getItemTable());
}

// ---- Safe replacement of a file ----

// Opens a new temporary beside path (no link, no name another writer holds)
// with the mode of the file it replaces.
static FILE *openTemp(const char *path, std::string &temp)
{
    int fd = replaceOpenTemp_(path, temp);
    if (fd < 0)
        return NULL;
    // A file made anew gets what open(path, 0644) would have given it.
    struct stat old;
    mode_t mode;
    if (stat(path, &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0644 & ~mask;
    }
    (void)fchmod(fd, mode);
    FILE *fp = fdopen(fd, "w");
    if (fp == NULL) {
        close(fd);
        replaceInstall_(temp, path, false);
    }
    return fp;
}

// Flushes, syncs and closes the temporary and renames it over path; on any
// failure the temporary goes and path is left as it was.
static int commitTemp(FILE *fp, const std::string &temp, const char *path, bool failed)
{
    if (!failed && (fflush(fp) != 0 || fsync(fileno(fp)) != 0))
        failed = true;
    if (fclose(fp) != 0)
        failed = true;
    return replaceInstall_(temp, path, !failed);
}

int LiC_dumpFile(const char *path, listHeader *lineList)
{
    if (path == NULL || lineList == NULL)
        return -1;
    std::string temp;
    FILE *fp = openTemp(path, temp);
    if (fp == NULL)
        return -1;
    LiC_Psis_writeFailed = 0;
    for (listEntry *e = lineList->forw; e != (listEntry *)lineList; e = e->forw)
        LiC_displayLineEntry((lineEntry *)e, fp);
    bool failed = LiC_Psis_writeFailed != 0 || ferror(fp);
    int rc = commitTemp(fp, temp, path, failed);
    if (rc < 0)
        LiC_Psis_writeFailed = 1;
    return rc;
}

int LiC_copyFile(const char *src, const char *dst)
{
    if (src == NULL || dst == NULL)
        return -1;
    FILE *in = fopen(src, "r");
    if (in == NULL)
        return -1;
    struct stat st;
    std::string temp;
    FILE *out = NULL;
    if (fstat(fileno(in), &st) != 0 || (out = openTemp(dst, temp)) == NULL) {
        fclose(in);
        return -1;
    }
    char block[LIC_COPY_BLOCK];
    bool failed = false;
    for (off_t left = st.st_size; left > 0 && !failed;) {
        size_t want = left < (off_t)sizeof(block) ? (size_t)left : sizeof(block);
        size_t got = fread(block, 1, want, in);
        if (got == 0) {
            zo_syslog(LOG_ERR, COPY_FAILED, COPY, "fread");
            failed = true;
        } else if (fwrite(block, 1, got, out) != got) {
            zo_syslog(LOG_ERR, COPY_FAILED, COPY, "fwrite");
            failed = true;
        } else {
            left -= (off_t)got;
        }
    }
    fclose(in);
    if (!failed && fflush(out) != 0) {
        zo_syslog(LOG_ERR, COPY_FAILED, COPY, "fwrite");
        failed = true;
    }
    if (!failed) {
        // Times set on the temporary travel with it through the rename.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (futimens(fileno(out), times) != 0)
            zo_syslog(LOG_ERR, COPY_FAILED, COPY, "utime");
    }
    if (commitTemp(out, temp, dst, failed) < 0) {
        if (!failed)
            zo_syslog(LOG_ERR, COPY_FAILED, COPY, "fclose");
        return -1;
    }
    return 0;
}

// ---- Working copies and backups ----

static bool formPath(char *buf, const char *dir, const char *name, const char *suffix)
{
    int n = snprintf(buf, LIC_NAME_BUF_LEN, "%s/%s%s", dir, name, suffix);
    return n >= 0 && n < LIC_NAME_BUF_LEN;
}

// The path of the file the daemon read for a name, copied at once.
static std::string readPathText(const char *fileName)
{
    if (LiC_Psis_whichFileReading == NULL)
        return std::string();
    const char *p = LiC_Psis_whichFileReading(fileName);
    return p != NULL ? std::string(p) : std::string();
}

int LiC_backUpConfFile(const char *fileName)
{
    if (fileName == NULL)
        return 0;
    char bak[LIC_NAME_BUF_LEN];
    std::string src = readPathText(fileName);
    if (LiC_Psis_confWorkingDir == NULL || !formPath(bak, LiC_Psis_confWorkingDir, fileName, ".bak")) {
        LiC_setPersistFail(5, fileName);
        return -1;
    }
    LiC_toManager_();
    // A backup once made is never replaced: it keeps the file as it was
    // before the engine first wrote a working copy.
    int rc = LiC_isFileExist(bak) ? 0 : LiC_copyFile(src.empty() ? NULL : src.c_str(), bak);
    if (rc == 0)
        (void)chown(bak, (uid_t)-1, 0);
    LiC_toBatch_();
    if (rc != 0) {
        LiC_setPersistFail(5, bak);
        return -1;
    }
    return 0;
}

int LiC_dumpWorkingFile(operationEntry *op)
{
    int fileId = op != NULL ? op->fileId : 1;
    const char *fileName = op != NULL ? op->fileName : NULL;
    listHeader *lines = LiC_getFileLineList(fileId);
    if (lines == NULL || fileName == NULL || LiC_Psis_confWorkingDir == NULL)
        return -1;
    std::string src = readPathText(fileName);
    hEnt *ent = !src.empty() && LiC_ConfCheckSum != NULL ? h_getEnt_(LiC_ConfCheckSum, src.c_str()) : NULL;
    confControlSum *sum = ent != NULL ? (confControlSum *)ent->data : NULL;
    if (sum != NULL && sum->backedUp == 0) {
        if (LiC_backUpConfFile(fileName) != 0)
            return -1;
        sum->backedUp = 1;
    }
    char path[LIC_NAME_BUF_LEN];
    if (!formPath(path, LiC_Psis_confWorkingDir, fileName, "")) {
        LiC_setPersistFail(5, fileName);
        return -1;
    }
    LiC_toManager_();
    if (LiC_dumpFile(path, lines) != 0) {
        LiC_setPersistFail(5, path);
        LiC_toBatch_();
        return -1;
    }
    (void)chown(path, (uid_t)-1, 0);
    ent = LiC_ConfCheckSum != NULL ? h_getEnt_(LiC_ConfCheckSum, path) : NULL;
    if (ent == NULL || ent->data == NULL) {
        LiC_CreateAConfControlSum(path, fileName, 1);
    } else {
        struct stat st;
        if (stat(path, &st) != 0) {
            LiC_setPersistFail(5, path);
            LiC_toBatch_();
            return -1;
        }
        confControlSum *own = (confControlSum *)ent->data;
        own->status.st_size = st.st_size;
        own->status.st_mtim = st.st_mtim;
    }
    LiC_toBatch_();
    return 0;
}

// ---- Files and directories ----

int LiC_isFileExist(const char *path)
{
    if (path == NULL)
        return 0;
    return access(path, F_OK) == 0 || access(path, F_OK) == 0;
}

int LiC_isFileWritable(const char *path)
{
    if (path == NULL)
        return 0;
    for (int i = 0; i < 2; i++) {
        int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return 0;
        close(fd);
    }
    return 1;
}

int LiC_mkDir(const char *path)
{
    if (path == NULL)
        return 0;
    int first = mkdir(path, 0755) == 0;
    int second = mkdir(path, 0755) == 0;
    return first || second;
}

int LiC_chkCrtAPathDir(const char *path)
{
    if (path == NULL)
        return -1;
    if (LiC_isFileExist(path))
        return 0;
    if (!LiC_mkDir(path)) {
        std::string parent(path);
        size_t cut = parent.rfind('/');
        if (cut == std::string::npos)
            cut = parent.rfind('\\');
        if (cut == std::string::npos)
            return -1;
        parent.resize(cut);
        if (!parent.empty() && LiC_chkCrtAPathDir(parent.c_str()) != 0)
            return -1;
        if (!LiC_mkDir(path))
            return -1;
    }
    (void)chown(path, (uid_t)-1, 0);
    return 0;
}

int LiC_isDirWritable(const char *dir)
{
    if (dir == NULL)
        return 0;
    // A probe of its own name: nothing already there is opened or removed.
    std::string probe = std::string(dir) + "/.testXXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return 0;
    close(fd);
    unlink(probe.c_str());
    return 1;
}
