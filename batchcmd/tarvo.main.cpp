// tarvo: start-up, then the query path that the options chose.
#include "tarvo.h"

int main(int argc, char **argv)
{
    static struct tarvoOptions opt;
    struct startupState st = {};
    st.opt = &opt;
    startUp(argc, argv, &st);
    return runQueryPath(argc, argv, &st);
}
