// tarvo: the start-up steps, the adjustment of the options, then the query
// path that the options chose; the exit code comes back here.
#include "tarvo.h"

int main(int argc, char **argv)
{
    static struct tarvoOptions opt;
    struct startupState st = {};
    st.opt = &opt;
    int code = startUp(argc, argv, &st);
    if (code != TARVO_GO_ON)
        return code;
    adjustOptions(&st);
    return runQueryPath(argc, argv, &st);
}
