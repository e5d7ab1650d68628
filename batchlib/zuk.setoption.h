// State of one option-setter call, shared by the setter's loop and the
// argument grammars of its structured options.
#ifndef ZUK_SETOPTION_H
#define ZUK_SETOPTION_H

#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "zuk.h"

struct optCall {
    struct submit *req;
    int mask[6];
    char **msg;
    bool modify;
    bool firstCall;
    int interactive;
    int block;
    int estimates;
    int x11;
    bool outGiven;
    bool errGiven;
    bool nGiven;
    bool nnGiven;
    bool neGiven;
    bool jsdlGiven;
    bool stageGiven;
    bool warnActionMade;
    int rCount;
    int severalR;
    int compound;
    int multiPhase;
    char *sects[RESREQ_NSECTIONS];
    int first[RESREQ_NSECTIONS];
    int counts[RESREQ_NSECTIONS];
};

// A refusal: into the caller's buffer (bounded) or to standard error,
// ended by a newline there.
void msgOut(char **msg, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void vmsgOut(char **msg, const char *fmt, va_list ap);
void optMsg(struct optCall *c, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// A refusal that ends without a line end, also on standard error.
void msgOutBare(char **msg, const char *text);
// A refusal whose first conversion is the %s of a value the user gave: the
// value is cut so that the message's own words always fit the buffer.
template <typename... Rest> void optMsgValue(struct optCall *c, const char *fmt, const char *value, Rest... rest)
{
    int fixed = snprintf(NULL, 0, fmt, "", rest...);
    size_t room = fixed >= 0 && fixed < ZUK_OPT_MSG_LEN - 1 ? (size_t)(ZUK_OPT_MSG_LEN - 1 - fixed) : 0;
    std::string cut(value != NULL ? value : "");
    if (cut.size() > room)
        cut.resize(room);
    optMsg(c, fmt, cut.c_str(), rest...);
}
// The refusal of an option both modified and reset in one call.
extern const char resetMsg[];
// The one reset rule of modification mode: 1 when the reset form was done,
// -1 when it failed, 0 when the option is to be applied.
int resetRule(struct optCall *c, const char *name, const char *base, bool present, int *delWord, int delBit);
// Raises ZUK_BAD_MIRTARGS for a bad argument vector; -1.
int optBadArgs(struct optCall *c);
bool maskAllows(const struct optCall *c, int word, unsigned int bit);

int optSizeLimit(struct optCall *c, const char *name, const char *arg);
int optCountLimit(struct optCall *c, const char *name, const char *arg);
int optTimeLimit(struct optCall *c, const char *name, const char *arg);
int optEstimate(struct optCall *c, const char *name, const char *arg);
int optTime(struct optCall *c, const char *name, const char *arg);
int optTasks(struct optCall *c, const char *name, const char *arg);
int optChkpnt(struct optCall *c, const char *name, const char *arg);
int optResReq(struct optCall *c, const char *name, char *arg);
int optResReqEnd(struct optCall *c);
int optMervot(struct optCall *c, const char *arg);
int optGpu(struct optCall *c, const char *name, const char *arg);
int optUserGroup(struct optCall *c, const char *name, const char *arg);
int optNotify(struct optCall *c, const char *name, const char *arg);
int optRerun(struct optCall *c, const char *name);
int optGdTmpl(struct optCall *c, const char *arg);
int optPendLimit(struct optCall *c, const char *name, const char *arg);
int optFreq(struct optCall *c, const char *name, const char *arg);
void freeCallSections(struct optCall *c);

// Option word w (0 to 3: options to options4) of a request, and the
// matching word of options to remove.
inline int *submitOptWord_(struct submit *r, int w)
{
    int *words[4] = {&r->options, &r->options2, &r->options3, &r->options4};
    return words[w];
}
inline int *submitDelWord_(struct submit *r, int w)
{
    int *words[4] = {&r->delOptions, &r->delOptions2, &r->delOptions3, &r->delOptions4};
    return words[w];
}
// The text member of a request at a byte offset.
inline char **submitTextField_(struct submit *r, size_t offset)
{
    return (char **)((char *)r + offset);
}

#endif
