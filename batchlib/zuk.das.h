// Data requirements: what the entry parser and the state readers share.
#ifndef ZUK_DAS_H
#define ZUK_DAS_H

#include <time.h>

#include <string>
#include <vector>

// Batch error numbers of data requirements.
enum {
    DAS_NO_SPEC_FILE = 689,
    DAS_DATA_AND_DATAN = 690,
    DAS_OPEN_SPEC = 693,
    DAS_NO_SIGNATURE = 694,
    DAS_BAD_ENTRY = 697,
    DAS_ADDRESS_HOST = 698,
    DAS_WITH_CHKPNT = 699,
    DAS_NO_ACCESS = 703,
    DAS_BAD_SIZE = 706,
    DAS_LISTED_NO_ACCESS = 707,
    DAS_NOT_ABSOLUTE = 708,
    DAS_NO_FILE = 709,
    DAS_BAD_WILDCARD = 710,
    DAS_BAD_CHAR = 711,
    DAS_BAD_INDEX_CHAR = 712,
    DAS_TAG_AND_DATA = 713,
    DAS_SYMLINK = 714,
    DAS_BAD_TYPE = 717,
    DAS_SIGNATURE_INDEX = 719,
    DAS_NOT_DIR = 721,
    DAS_BAD_HOST = 727,
    DAS_NO_HOST = 728,
    DAS_GRP_AND_GRPN = 734,
    DAS_TAG_AND_GROUP = 737,
    DAS_BROKEN_LINK = 769,
    DAS_NOT_FILE = 770,
    DAS_FOLDER_NO_ACCESS = 771,
    DAS_FOLDER_CONTENTS = 772,
};

// How an entry's state was read.
enum { DAS_READ_NONE, DAS_READ_LOCAL, DAS_READ_MTAB, DAS_READ_SSH };
// What an entry's path names.
enum { DAS_PATH_FILE, DAS_PATH_TREE, DAS_PATH_TOP };

// Runs a tool with its arguments as given, no shell: its output lines (each
// cut to maxLine characters, newline removed) and exit status. stderrMode 0
// discards the error output, 1 merges it into the output. english runs it
// with LC_ALL set. -1 when it cannot be started.
int runDataTool_(const std::vector<std::string> &argv, int stderrMode, bool english, size_t maxLine,
                 std::vector<std::string> *lines, int *status, const std::string *input = NULL);
// The parsers of the folder access check, the folder state and the file
// state, over the output lines of their commands.
struct dataSpecInfo;
int checkSymbolicLinks(const std::vector<std::string> &lines, char *errText, int size);
int readFolderState(struct dataSpecInfo *info, const std::vector<std::string> &lines, char *errText, int size);
int readFileState(struct dataSpecInfo *info, const std::vector<std::string> &lines, char *errText, int size);
// A new stage-in record; texts copied, NULL ones as empty texts.
struct stinFile *newStinfile_(int options, const char *host, const char *name, const char *hash, int64_t size,
                              time_t modifyTime);
// A path as one literal word of the remote shell.
std::string shellQuote_(const std::string &path);

#endif
