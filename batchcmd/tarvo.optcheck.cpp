// The combinations of options tarvo refuses. An option is checked when it is
// taken, against the options taken before it (long options first, in their
// fixed order, then the letters in command-line order); each option also
// writes its name into the conflict slots of the four options that exclude
// it, which are looked at once all options are read.
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *oConflictOpt = NULL;
const char *psumConflictOpt = NULL;
const char *envConflictOpt = NULL;
const char *scriptConflictOpt = NULL;

// The conflict slots each option writes: o, p, e and s stand for the slots
// of -o, -psum, -env and -script.
static const struct {
    const char *option;
    const char *slots;
} slotTable[] = {
    {"-env", "s"},       {"-script", "e"},    {"-k8s", "es"},       {"-pei", "es"},      {"-pe", "es"},
    {"-pi", "es"},       {"-noheader", "pes"}, {"-sum", "oes"},     {"-psum", "oes"},    {"-sla", "es"},
    {"-Lp", "es"},       {"-app", "es"},      {"-prio", "oes"},     {"-aps", "oes"},     {"-fwd", "es"},
    {"-cname", "es"},    {"-WL", "opes"},     {"-WF", "opes"},      {"-WP", "opes"},     {"-vl", "opes"},
    {"-mr", "oes"},      {"-UF", "opes"},     {"-Jd", "es"},        {"-hux", "oes"},     {"-debugkl", "es"},
    {"-aff", "oes"},     {"-hostfile", "oes"}, {"-data", "opes"},   {"-rusage", "es"},   {"-p0", "es"},
    {"-p1", "es"},       {"-p2", "es"},       {"-p3", "es"},        {"-gpu", "oes"},     {"-ignorebadjobid", "es"},
    {"-hms", "es"},      {"-plan", "es"},     {"-json", ""},        {"-l", "opes"},      {"-a", "pes"},
    {"-d", "pes"},       {"-p", "es"},        {"-s", "pes"},        {"-r", "pes"},       {"-w", "opes"},
    {"-x", "pes"},       {"-W", "opes"},      {"-R", "oes"},        {"-g", "es"},        {"-A", "opes"},
    {"-J", "es"},        {"-q", "es"},        {"-U", "es"},         {"-o", "es"},        {"-u", "es"},
    {"-G", "es"},        {"-m", "es"},        {"-N", "pes"},        {"-P", "es"},        {"-S", "oes"},
    {"-X", "pes"},
};

enum checkEnd { END_USAGE, END_EXIT };

// The refusal of an option taken after -sum names the option.
static const char sumMessage[] = "%s: option -sum does not work with %s option\n";

// The checks made when an option is taken, in order; the first that holds
// refuses. `when` names the options taken before (any of them), or a
// display kind already chosen: "=sum", "=long", "=wide". Without a message
// the refusal is the usage text alone.
static const struct {
    const char *option;
    const char *when;
    const char *message;
    enum checkEnd end;
} takenChecks[] = {
    {"-psum", "=sum", sumMessage, END_USAGE},
    {"-prio", "=sum", sumMessage, END_USAGE},
    {"-aps", "=sum", sumMessage, END_USAGE},
    {"-fwd", "-sla", "%s: You cannot use the -fwd option together with the -sla option.\n", END_USAGE},
    {"-cname", "=sum", sumMessage, END_USAGE},
    {"-WL", "=sum", sumMessage, END_USAGE},
    {"-WF", "=sum", sumMessage, END_USAGE},
    {"-WP", "=sum", sumMessage, END_USAGE},
    {"-vl", "-prio", NULL, END_USAGE},
    {"-vl", "-aps -WL -WF -WP", NULL, END_USAGE},
    {"-vl", "-fwd", "%s: You cannot use the -fwd option together with the -vl option.\n", END_USAGE},
    {"-vl", "=sum", sumMessage, END_USAGE},
    {"-mr", "-prio", NULL, END_USAGE},
    {"-mr", "-aps -WL -WF -WP -vl", NULL, END_USAGE},
    {"-mr", "-fwd", "%s: You cannot use the -fwd option together with the -mr option.\n", END_USAGE},
    {"-mr", "=sum", sumMessage, END_USAGE},
    {"-UF", "=sum", sumMessage, END_USAGE},
    {"-UF", "-aps -WL -WF -WP", NULL, END_USAGE},
    {"-UF", "-prio", NULL, END_USAGE},
    {"-UF", "-noheader", "%s: You cannot use the -noheader option together with the -UF option.\n", END_USAGE},
    {"-aff", "=sum", sumMessage, END_USAGE},
    {"-hostfile", "=sum", sumMessage, END_USAGE},
    {"-data", "=sum", sumMessage, END_USAGE},
    {"-gpu", "=sum", sumMessage, END_USAGE},
    {"-w", "=sum", sumMessage, END_USAGE},
    {"-w", "=long", NULL, END_USAGE},
    {"-w", "-aps -WL -WF -WP", NULL, END_USAGE},
    {"-w", "-prio", NULL, END_USAGE},
    {"-l", "=sum", sumMessage, END_USAGE},
    {"-l", "=wide", NULL, END_USAGE},
    {"-l", "-aps -WL -WF -WP", NULL, END_USAGE},
    {"-l", "-prio", NULL, END_USAGE},
    {"-l", "-noheader", "%s: You cannot use the -noheader option together with the -l option.\n", END_USAGE},
    {"-a", "=sum", sumMessage, END_USAGE},
    {"-d", "-fwd", "%s: You cannot use the -fwd option together with the -d option.\n", END_USAGE},
    {"-d", "=sum", sumMessage, END_USAGE},
    {"-x", "-fwd", "%s: You cannot use the -fwd option together with the -x option.\n", END_USAGE},
    {"-x", "=sum", sumMessage, END_USAGE},
    {"-W", "=sum", sumMessage, END_USAGE},
    {"-W", "-WL -WF -WP -vl -mr -prio", NULL, END_USAGE},
    {"-R", "=sum", sumMessage, END_USAGE},
    {"-A", "-fwd", "%s: You cannot use the -fwd option together with the -A option.\n", END_EXIT},
    {"-A", "-hux", "%s: The -A option cannot be used with -hux.\n", END_EXIT},
    {"-A", "-data", "%s: The -A option cannot be used with -data.\n", END_EXIT},
    {"-A", "-rusage", "%s: option -A does not work with -rusage option.\n", END_USAGE},
    {"-A", "-WL -WF -WP -vl -fwd -mr", NULL, END_USAGE},
    {"-A", "=sum", sumMessage, END_USAGE},
    {"-N", "-WL -WF -WP -vl -mr", NULL, END_USAGE},
    {"-N", "=sum", sumMessage, END_USAGE},
    {"-N", "-fwd", "%s: You cannot use the -fwd option together with the -N option.\n", END_USAGE},
    {"-S", "=sum", sumMessage, END_USAGE},
    {"-X", "=sum", sumMessage, END_USAGE},
};

// The options taken so far, each once.
static const char *taken[sizeof(slotTable) / sizeof(slotTable[0])];
static size_t numTaken = 0;

int optionGiven(const char *name)
{
    for (size_t i = 0; i < numTaken; i++)
        if (strcmp(taken[i], name) == 0)
            return 1;
    return 0;
}

// Whether any of the blank-separated names of `when` holds.
static bool conditionHolds(const char *when, const struct tarvoOptions *opt)
{
    if (strcmp(when, "=sum") == 0)
        return opt->displayFormat == DISP_SUM;
    if (strcmp(when, "=long") == 0)
        return opt->displayFormat == DISP_LONG;
    if (strcmp(when, "=wide") == 0)
        return opt->displayFormat == DISP_WIDE;
    char name[32];
    for (const char *at = when; *at != '\0';) {
        size_t len = strcspn(at, " ");
        if (len > 0 && len < sizeof(name)) {
            memcpy(name, at, len);
            name[len] = '\0';
            if (optionGiven(name))
                return true;
        }
        at += len;
        at += strspn(at, " ");
    }
    return false;
}

[[noreturn]] static void refuse(const char *cmd, const char *name, const char *message, enum checkEnd end)
{
    if (message != NULL)
        fprintf(stderr, message, cmd, name);
    if (end == END_USAGE)
        usage(cmd);
    exit(-1);
}

void optionTaken(const char *cmd, const char *name, const struct tarvoOptions *opt)
{
    for (const auto &c : takenChecks)
        if (strcmp(c.option, name) == 0 && conditionHolds(c.when, opt))
            refuse(cmd, name, c.message, c.end);
    for (const auto &row : slotTable) {
        if (strcmp(row.option, name) != 0)
            continue;
        if (strchr(row.slots, 'o'))
            oConflictOpt = row.option;
        if (strchr(row.slots, 'p'))
            psumConflictOpt = row.option;
        if (strchr(row.slots, 'e'))
            envConflictOpt = row.option;
        if (strchr(row.slots, 's'))
            scriptConflictOpt = row.option;
        if (!optionGiven(row.option) && numTaken < sizeof(taken) / sizeof(taken[0]))
            taken[numTaken++] = row.option;
        return;
    }
}

void checkUserGroupValue(const char *cmd, const char *value)
{
    if (value != NULL && strcmp(value, "all") == 0) {
        fprintf(stderr, "%s: keyword \"all\" is not supported by -G option\n", cmd);
        usage(cmd);
    }
}

void checkHostValue(const char *value)
{
    if (optionGiven("-cname") && value != NULL && zo_isclustername(value) == 1) {
        fputs("The -cname option cannot be used with cluster_name in the tarvo command.\n", stderr);
        exit(-1);
    }
}

void checkConflictSlots(const char *cmd, const struct tarvoOptions *opt)
{
    const struct {
        const char *option;
        const char *slot;
    } slots[] = {
        {"-o", oConflictOpt},
        {"-psum", psumConflictOpt},
        {"-env", envConflictOpt},
        {"-script", scriptConflictOpt},
    };
    for (const auto &s : slots) {
        if (s.slot != NULL && optionGiven(s.option)) {
            fprintf(stderr, "%s: You cannot use the %s option together with the %s option.\n", cmd, s.option,
                    s.slot);
            usage(cmd);
        }
    }
    // These show only in the long report.
    const struct {
        bool given;
        const char *message;
    } needLong[] = {
        {opt->affOption != 0, "%s: You cannot use the -aff option without the -l or -UF option.\n"},
        {opt->hostfileOption != 0, "%s: Cannot use the -hostfile option without the -l or -UF option.\n"},
        {opt->gpuOption != 0, "%s: You cannot use the -gpu option without the -l or -UF option.\n"},
    };
    for (const auto &n : needLong) {
        if (n.given && opt->displayFormat != DISP_LONG) {
            fprintf(stderr, n.message, cmd);
            usage(cmd);
        }
    }
}

void checkAfterJobIds(const char *cmd, const struct tarvoOptions *opt, int numIds)
{
    if (opt->huxOption == TARVO_HUX_OPTION && (numIds == 0 || !optionGiven("-l"))) {
        fprintf(stderr, "%s: Option -hux must be specified with -l jobid. \n", cmd);
        exit(-1);
    }
    if (opt->jsonOption == TARVO_JSON_OPTION && noheader) {
        fprintf(stderr, "%s: You cannot use the -json option together with the -noheader option. \n", cmd);
        usage(cmd);
    }
    if (!(opt->options2 & QOPT2_PLAN))
        return;
    // -R alone also sets a bit of -A, so it is refused under that name.
    const struct {
        const char *option;
        bool given;
    } notWithPlan[] = {
        {"-x", (opt->options & QOPT_EXCEPTION) != 0},
        {"-r", (opt->options & QOPT_RUN) != 0},
        {"-d", (opt->options & QOPT_DONE) != 0},
        {"-A", (opt->options & (QOPT_A | QOPT_R)) != 0},
        {"-s", (opt->options & QOPT_SUSP) != 0},
        {"-vl", (opt->options & QOPT_VL) != 0},
        {"-pei", peiOption != 0},
        {"-pe", (opt->options2 & QOPT2_PEND_ELIGIBLE) != 0},
        {"-pi", (opt->options2 & QOPT2_PEND_INELIGIBLE) != 0},
    };
    for (const auto &n : notWithPlan) {
        if (n.given) {
            fprintf(stderr, "%s: option %s does not work with option %s.\n", cmd, n.option, "-plan");
            usage(cmd);
        }
    }
}
