// Option parsing in a child process each (it sets process-wide state and
// ends the process on errors): option words, values, job ids, the default
// user and state, the -N factor, the requirements of some options and the
// combinations of options refused.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.id.h"
#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

// Parses the words (the command name first) into a fresh record.
struct Parsed {
    // The words live in store and argv points into their characters, so both stay members beside
    // opt and any pointer the parser keeps into a word is good for as long as the record is. A
    // copied record would have an argv that still points into the first one's store.
    std::vector<std::string> store;
    std::vector<char *> argv;
    // Zeroed before parsing, so a field that no option sets reads as null or 0 and can be
    // compared.
    struct tarvoOptions opt = {};
    explicit Parsed(std::vector<std::string> words)
    {
        store.push_back("tarvo");
        for (auto &w : words)
            store.push_back(w);
        // Pointers are taken only once store has its last word. Another push_back could move the
        // strings, and short words are kept inside the string object itself, so earlier pointers
        // would dangle.
        for (auto &s : store)
            argv.push_back(s.data());
        // The closing null copies the layout of main's argv. It is not counted: for "-u ann" the
        // parser gets a count of 3 and argv[3] is null.
        argv.push_back(nullptr);
        do_options((int)store.size(), argv.data(), &opt);
    }
};

// Labels a case in failure output. Each word is followed by a blank, and an empty word list gives
// an empty label.
std::string joinedWords(const std::vector<std::string> &words)
{
    std::string what;
    for (auto &w : words)
        what += w + " ";
    return what;
}

// The exit code and standard error of parsing words that end the process.
int parseExit(const std::vector<std::string> &words, std::string *err)
{
    // Standard output has to be collected for the call but is dropped; callers judge by the exit
    // code and standard error alone.
    std::string out;
    return tarvotest::exitOf(
        [&] {
            tarvotest::Li li;
            Parsed p(words);
        },
        &out, err);
}

// Makes a field that was never set comparable: building a std::string from a null pointer is
// undefined, and comparing bare char pointers would compare addresses instead of text.
std::string str(const char *s)
{
    return s != nullptr ? s : "(null)";
}

TEST(TarvoOptions, OptionWords)
{
    // Both masks are compared whole, so a stray extra bit fails a case as surely as a missing one.
    // With no words options is 0x600010; -a turns that into 0x600001, dropping 0x10 and adding
    // 0x1, while -l drops 0x200000 and adds 0x800000. Giving -UF twice ends in the same state as
    // -l once.
    struct Case {
        std::vector<std::string> words;
        unsigned int options;
        unsigned int options2;
        int display;
    } cases[] = {
        {{}, 0x600010, 0, DISP_DEFAULT},
        {{"-a"}, 0x600001, 0, DISP_DEFAULT},
        {{"-l"}, 0x400010 | 0x800000, 0, DISP_LONG},
        {{"-UF", "-UF"}, 0x400010 | 0x800000, 0, DISP_LONG},
        {{"-X"}, 0x400010, 0, DISP_DEFAULT},
        {{"-A"}, 0x601810, 0, DISP_DEFAULT},
        {{"-k8s"}, 0x600210, 0x10000, DISP_DEFAULT},
        {{"-env"}, 0x600000, 0x40000, DISP_DEFAULT},
        {{"-script"}, 0x600000, 0x20000, DISP_DEFAULT},
        {{"-psum"}, 0x600004, 0x40, DISP_PSUM},
        {{"-sum"}, 0x600010, 0, DISP_SUM},
        {{"-w"}, 0x600010, 0, DISP_WIDE},
        {{"-json", "-hms", "-prio"}, 0x600010, 0x100 | 0x400 | 0x800, DISP_DEFAULT},
        {{"-prio", "-aps"}, 0x1600010, 0, DISP_DEFAULT},
        {{"-plan"}, 0x600000, 0x1000, DISP_DEFAULT},
        {{"-ignorebadjobid"}, 0x600010, 0x200, DISP_DEFAULT},
        {{"-WL", "-fwd"}, 0x4640000, 0, DISP_DEFAULT},
        {{"-r", "-s", "-x", "-R", "-d"}, 0x61084a, 0, DISP_DEFAULT},
        {{"-p"}, 0x600004, 0, DISP_DEFAULT},
        {{"-vl"}, 0x20600010, 0, DISP_DEFAULT},
        {{"-mr"}, 0x600010, 0x1, DISP_DEFAULT},
    };
    for (const Case &c : cases) {
        std::string what = joinedWords(c.words);
        SCOPED_TRACE(what);
        testsupport::expectInChild([&] {
            // The peers must stand before the words are parsed, because some options, such as -l,
            // question the master while parsing is still going on.
            tarvotest::Li li;
            Parsed p(c.words);
            // std::hex affects only the value streamed after it, which is added because the masks
            // in the table are written in hexadecimal.
            EXPECT_EQ(p.opt.options, c.options) << std::hex << p.opt.options;
            EXPECT_EQ(p.opt.options2, c.options2) << std::hex << p.opt.options2;
            EXPECT_EQ(p.opt.displayFormat, c.display);
        });
    }
}

TEST(TarvoOptions, ValuesAndRepeats)
{
    testsupport::expectInChild([] {
        tarvotest::Li li;
        // Values may be glued to their option: -slanight gives "night" and -apps gives "s" to
        // -app. -Jdfoo must become the description "foo" and leave jobName null, not turn into a
        // job name "dfoo". Of the two -g values the later one stays.
        Parsed p({"-slanight", "-Jdfoo", "-apps", "-g", "g1", "-g", "g2", "-rusagemem", "-o", "jobid"});
        EXPECT_EQ(str(p.opt.serviceClassName), "night");
        EXPECT_EQ(str(p.opt.jobDescription), "foo");
        EXPECT_EQ(str(p.opt.jobName), "(null)");
        EXPECT_EQ(str(p.opt.appName), "s");
        EXPECT_EQ(str(p.opt.jobGroupName), "g2");
        EXPECT_EQ(str(p.opt.rusageParam), "mem");
        EXPECT_EQ(p.opt.options2 & 0x80, 0x80u);
        EXPECT_EQ(str(p.opt.formatString), "jobid");
        EXPECT_EQ(p.opt.needEstTime, 1);
    });
    // The long options go in their fixed order, whatever the command line's.
    testsupport::expectInChild([] {
        tarvotest::Li li;
        Parsed p({"-p3", "-p1"});
        EXPECT_EQ(reasonLevel, 3);
        EXPECT_EQ(p.opt.options & 0x4, 0x4u);
    });
    testsupport::expectInChild([] {
        tarvotest::Li li;
        // The same two options the other way round. Level 3 in both runs shows that the place on
        // the command line does not decide; this run alone would also pass if the last word simply
        // won.
        Parsed p({"-p1", "-p3"});
        EXPECT_EQ(reasonLevel, 3);
    });
}

TEST(TarvoOptions, JobIdsAndTheDefaultUser)
{
    testsupport::expectInChild([] {
        tarvotest::Li li;
        // A long option may stand after the job ids.
        Parsed p({"-u", "ann", "12", "13[2]", "-noheader"});
        // Naming job ids overrides -u ann: the user becomes "all" and bit 0x1 is set, the bit that
        // -a sets too.
        EXPECT_EQ(str(p.opt.userName), "all");
        EXPECT_EQ(p.opt.options & 0x1, 0x1u);
        EXPECT_EQ(noheader, 1);
        // Fatal on a mismatch, since the lines below index the id list.
        ASSERT_EQ(numJids, 2);
        EXPECT_EQ(usrJids[0], 12);
        // An array element keeps its index in the upper 32 bits and the job number in the lower
        // ones, so 13[2] is 2 * 4294967296 + 13 = 8589934605. The ULL makes the shift a 64-bit
        // one.
        EXPECT_EQ(usrJids[1], (int64_t)((2ULL << 32) | 13));
        ASSERT_NE(p.opt.sourceClusterName, nullptr);
        EXPECT_EQ(str(p.opt.sourceClusterName[0]), "cluster1");
        // Two job ids were given, so the cluster list has to end with a null at index 2.
        EXPECT_EQ(p.opt.sourceClusterName[2], nullptr);
    });
    testsupport::expectInChild([] {
        tarvotest::Li li;
        // Without job ids the user given with -u is kept.
        Parsed p({"-u", "ann"});
        EXPECT_EQ(str(p.opt.userName), "ann");
        EXPECT_EQ(uflag, 1);
    });
    // -W asks for every user when root or an administrator runs it.
    for (bool admin : {false, true}) {
        testsupport::expectInChild([&] {
            char user[512];
            ASSERT_EQ(getZORUser_(user, sizeof(user)), 0);
            // The account running the test is put second in the list of administrators or left out
            // of it, so one account can be tried in both roles.
            tarvotest::Li li(tarvotest::fixture({"somebodyelse", admin ? user : "nobody2"}));
            EXPECT_EQ(isZORAdmin(), admin ? 1 : 0);
            Parsed p({"-W"});
            // The condition groups as (root or admin) ? "all" : "(null)". Run as root, both rounds
            // expect "all"; run as an ordinary user, the round without the administrator entry
            // expects no user at all.
            EXPECT_EQ(str(p.opt.userName), getuid() == 0 || admin ? "all" : "(null)");
        });
    }
}

TEST(TarvoOptions, CpuFactorOfMinusN)
{
    // hostModelA is a model (1.5), localhost a host of model X86_64 (2.5);
    // other names are neither.
    struct Case {
        const char *value;
        int hostCopies;
        float factor;       // -1: the command stops
        const char *message;
    } cases[] = {
        {"hostModelA", 1, 1.5f, ""},
        {"localhost", 1, 2.5f, ""},
        {"2.5", 1, 2.5f, ""},
        {"0", 1, -1, "<0> is neither a host model, nor a host name, nor a CPU factor\n"},
        {"-1", 1, -1, "<-1> is neither a host model, nor a host name, nor a CPU factor\n"},
        {"abc", 1, -1, "<abc> is neither a host model, nor a host name, nor a CPU factor\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " x" + std::to_string(c.hostCopies));
        // One body serves both outcomes. For a refused value the process ends inside the parsing,
        // so the expectations after it are reached only by the accepted values.
        auto run = [&] {
            tarvotest::Li li(tarvotest::fixture({}, c.hostCopies));
            // Only hostModelA is meant to be found as a model. For the other values the model
            // question is refused, so they have to be settled as a host name or a number, or stop
            // the command.
            if (strcmp(c.value, "hostModelA") != 0)
                tarvotest::refuseModels(li.peer);
            // "first" is neither a model, a host nor a number, yet it does no harm: the later -N
            // replaces it before the value is looked up. The value -1 is likewise taken as the
            // argument of -N, not as an option.
            Parsed p({"-N", "first", "-N", c.value});
            EXPECT_FLOAT_EQ(cpuFactor, c.factor);
            // Checks two bits at once: 0x2 must be set and 0x200000, which is on when no options
            // are given, must be cleared.
            EXPECT_EQ(p.opt.options & 0x200002, 0x2u);
        };
        if (c.factor < 0) {
            std::string out, err;
            EXPECT_EQ(tarvotest::exitOf(run, &out, &err), 255);
            EXPECT_EQ(err, c.message);
        } else {
            testsupport::expectInChild(run);
        }
    }
}

TEST(TarvoOptions, RefusedByRequirement)
{
    // -V stands among the refusals because it also ends the process during parsing, though with
    // code 0.
    struct Case {
        std::vector<std::string> words;
        int code;
        const char *message;   // 255: standard error; 0: a piece of it
    } cases[] = {
        {{"-pei"}, 255, "tarvo: You must define TRACK_ELIGIBLE_PENDINFO=Y in zuk.params to use this option.\n"},
        {{"-pe"}, 255, "tarvo: You must define TRACK_ELIGIBLE_PENDINFO=Y in zuk.params to use this option.\n"},
        {{"-pi"}, 255, "tarvo: You must define TRACK_ELIGIBLE_PENDINFO=Y in zuk.params to use this option.\n"},
        {{"-cname"}, 255, "The -cname option is only supported on ZOR/VX submission clusters.\n"},
        {{"-V"}, 0, "  binary type: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words[0]);
        std::string err;
        int code = parseExit(c.words, &err);
        EXPECT_EQ(code, c.code);
        // Comparing the whole of standard error also proves that no usage text follows these
        // refusals. The version banner holds more than the piece looked for, so it is only
        // searched.
        if (c.code == 255)
            EXPECT_EQ(err, c.message);
        else
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// Where the master tracks eligible pending time, -pe, -pi and -pei are
// taken, and -p and -p0 to -p3 mark that tracking is on; the master is
// asked once, however many options want to know.
TEST(TarvoOptions, EligiblePendingTracked)
{
    // With -mr beside it, -pei loses its mark: options2 holds 0x1 alone and peiOption is 0, though
    // bit 0x4 of options stays set. The case with -p2, -l and -p has several options that want the
    // parameters, which puts the single question to the test.
    struct Case {
        std::vector<std::string> words;
        unsigned int options2;
        int pei;
    } cases[] = {
        {{"-pei"}, 0x8, 1},
        {{"-pe"}, 0x2, 0},
        {{"-pi"}, 0x4, 0},
        {{"-p"}, 0x10, 0},
        {{"-p2", "-l", "-p"}, 0x10, 0},
        {{"-pei", "-mr"}, 0x1, 0},
    };
    for (const Case &c : cases) {
        std::string what = joinedWords(c.words);
        SCOPED_TRACE(what);
        testsupport::expectInChild([&] {
            tarvotest::Li li;
            // Has to be set before Parsed is built, as the question goes out during parsing.
            li.master.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, tarvotest::trackingAnswer(true));
            Parsed p(c.words);
            EXPECT_EQ(p.opt.options & 0x4, 0x4u);
            EXPECT_EQ(p.opt.options2, c.options2) << std::hex << p.opt.options2;
            EXPECT_EQ(peiOption, c.pei);
            EXPECT_EQ(trackEligiblePendInfo, 1);
            std::vector<peers::PeerRequest> asked = li.master.requests();
            // The count must be checked before asked[0] is read, and it fails the case if a second
            // option asks again.
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].header.opcode, peers::BATCHD_PARAMETER_INFO);
        });
    }
    // Parameters that cannot be had count as no tracking.
    testsupport::expectInChild([] {
        tarvotest::Li li;
        // A failed answer does not stop -p, unlike -pe, -pi and -pei, which are refused without
        // tracking; -p merely goes without its 0x10 mark.
        li.master.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, peers::codeAnswer(1));
        Parsed p({"-p"});
        EXPECT_EQ(p.opt.options2, 0u);
        EXPECT_EQ(trackEligiblePendInfo, 0);
    });
}

// A piece of the usage text that is searched for anywhere in standard error, because a message may
// stand before it.
const char kUsageMark[] = "tarvo [options] [job_ID";

// Combinations refused: the message, and whether the usage text follows.
TEST(TarvoOptionChecks, Refusals)
{
    // Several pairs appear in both orders, such as -noheader with -l, since a check made while
    // reading options could catch just one of them. -hux needs both parts of its rule: -UF with a
    // job id is refused, and so is -l without one.
    struct Case {
        std::vector<std::string> words;
        const char *message;   // "" : the usage text alone
        bool usage;
    } cases[] = {
        {{"-sum", "-l"}, "tarvo: option -sum does not work with -l option\n", true},
        {{"-hostfile", "-sum"}, "tarvo: option -sum does not work with -hostfile option\n", true},
        {{"-sum", "-o", "jobid"}, "tarvo: You cannot use the -o option together with the -sum option.\n", true},
        {{"-script", "-W", "1"}, "tarvo: You cannot use the -script option together with the -W option.\n", true},
        {{"-script", "-env", "1"}, "tarvo: You cannot use the -env option together with the -script option.\n", true},
        {{"-env", "-sla", "night", "1"}, "tarvo: You cannot use the -env option together with the -sla option.\n",
         true},
        {{"-psum", "-UF"}, "tarvo: You cannot use the -psum option together with the -UF option.\n", true},
        {{"-A", "-hux"}, "tarvo: The -A option cannot be used with -hux.\n", false},
        {{"-A", "-data"}, "tarvo: The -A option cannot be used with -data.\n", false},
        {{"-A", "-fwd"}, "tarvo: You cannot use the -fwd option together with the -A option.\n", false},
        {{"-A", "-rusage", "mem"}, "tarvo: option -A does not work with -rusage option.\n", true},
        {{"-sla", "night", "-fwd"}, "tarvo: You cannot use the -fwd option together with the -sla option.\n", true},
        {{"-x", "-fwd"}, "tarvo: You cannot use the -fwd option together with the -x option.\n", true},
        {{"-UF", "-noheader"}, "tarvo: You cannot use the -noheader option together with the -UF option.\n", true},
        {{"-noheader", "-l"}, "tarvo: You cannot use the -noheader option together with the -l option.\n", true},
        {{"-l", "-noheader"}, "tarvo: You cannot use the -noheader option together with the -l option.\n", true},
        {{"-W", "-l"}, "", true},
        {{"-w", "-l"}, "", true},
        {{"-l", "-w"}, "", true},
        {{"-vl", "-mr"}, "", true},
        {{"-prio", "-W"}, "", true},
        {{"-G", "all"}, "tarvo: keyword \"all\" is not supported by -G option\n", true},
        {{"-aff"}, "tarvo: You cannot use the -aff option without the -l or -UF option.\n", true},
        {{"-gpu", "-w"}, "tarvo: You cannot use the -gpu option without the -l or -UF option.\n", true},
        {{"-hux", "-UF", "5"}, "tarvo: Option -hux must be specified with -l jobid. \n", false},
        {{"-hux", "-l"}, "tarvo: Option -hux must be specified with -l jobid. \n", false},
        {{"-json", "-noheader"}, "tarvo: You cannot use the -json option together with the -noheader option. \n",
         true},
        {{"-plan", "-R"}, "tarvo: option -A does not work with option -plan.\n", true},
        {{"-plan", "-r", "-x"}, "tarvo: option -x does not work with option -plan.\n", true},
    };
    for (const Case &c : cases) {
        std::string what = joinedWords(c.words);
        std::string err;
        int code = parseExit(c.words, &err);
        EXPECT_EQ(code, 255) << what;
        // rfind from position 0 is a "starts with" test. An empty message matches whatever was
        // printed, so for those cases the usage mark below is what decides.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << what << "\n" << err;
        if (c.usage)
            EXPECT_NE(err.find(kUsageMark), std::string::npos) << what << "\n" << err;
        else
            EXPECT_EQ(err, c.message) << what;
    }
}

// Combinations that look like refused ones but pass.
TEST(TarvoOptionChecks, AcceptedLookAlikes)
{
    // Order can matter: -l before -W passes and ends in the wide format, while -W before -l is
    // among the refusals above. Likewise -hux passes here because it has both -l and a job id.
    struct Case {
        std::vector<std::string> words;
        int display;
        int excludesFormat;
    } cases[] = {
        {{"-l", "-W"}, DISP_WIDE, 1},
        {{"-UF", "-W"}, DISP_WIDE, 1},
        {{"-hux", "-l", "5"}, DISP_LONG, 1},
        {{"-N", "2.5", "-plan"}, DISP_DEFAULT, 0},
        {{"-aff", "-UF"}, DISP_LONG, 1},
        {{"-env", "7"}, DISP_DEFAULT, 0},
        {{"-sla", "night", "-q", "normal"}, DISP_DEFAULT, 0},
    };
    for (const Case &c : cases) {
        std::string what = joinedWords(c.words);
        SCOPED_TRACE(what);
        testsupport::expectInChild([&] {
            tarvotest::Li li;
            // Matters to the -N case, where 2.5 has to be read as a plain factor and not be found
            // as a host model.
            tarvotest::refuseModels(li.peer);
            Parsed p(c.words);
            EXPECT_EQ(p.opt.displayFormat, c.display);
            // In these cases the flag is 1 wherever a long or wide format was chosen and 0 where
            // the default one stays.
            EXPECT_EQ(conflict_with_O, c.excludesFormat);
        });
    }
}

}  // namespace
