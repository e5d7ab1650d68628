// Job submission and modification lines read back: 10^5 and 10^6 JOB_NEW
// and JOB_MODIFY2 lines streamed from a file through the header parser and
// their readers. Prints the time ratio of the large run to the small one
// (linear work keeps it near 10) and the ratio of peak resident memory
// after the large run to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "best_times.h"
#include "event_bench.h"
#include "zuk.h"

namespace {

// One line of each kind at the newest version, with every list filled.
const char *const templates[] = {
    R"line("JOB_NEW" "10.108" 157895640 31199 63240 -2080335879 34086 19285 93562 36451 374)line"
    R"line(28 63522 78696 "loefmpgecl" -1 998761472 141849600 6928384 929473536 1392415744 )line"
    R"line(1335522921 -1 1179172864 1420504616 1827769512 "Ze11" 505.24 61210 "m" " Z_a2hbf)line"
    R"line(d" "ke" "-h0/d" "hag1 f0fc" """""" "eeaaggf" "XY" "/gf" "g0XaZ1fe cY" 0 """.a""")line"
    R"line( "YcXZX-Yf--" "fb aZ0a/1Z0" "a2bf""gdh2" 2 "X2e" """f1" 20 """g" "/" 13 "_Z_ 2" )line"
    R"line(".011h-X-00f"""" X- 1aYX-Xe-ad""2hXbe0a-// h-" 66924 83525 "." "ZXb1cgY_""Ze" " )line"
    R"line(/cXY" "fceX" "fbc""/0b" 3694592 78148 """Z " "1ebb-Yg" ".e" 96448 "X-0e" 2085382)line"
    R"line(03 "0" "f-Yfc- _" 14489 1119 "/_ZcZ.bXZ/ -" 98666 "XYf." "" 15519 "/ Y 2X_" 3841)line"
    R"line(2 36007 "ZZ Z1Zf2ZY" "e_fgZ-Xc" 3 389 "c b..d0""ea1" 94 """--ZZ" 1086 "300000000)line"
    R"line(0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 " 8392704 0 "1f""._1X""/ a" 939771190064 "f.2)line"
    R"line(" 1059348806395 "fhfb-hfbe" "Y" "-g" "b12Z0""c." "hZa" 4 2 9 "0 1d/" "b/""Xd" 2 )line"
    R"line("hichijehl" 59 "feakcbc" 16 "/_Y." 3 "icca" "ncmpbd" "hd")line",
    R"line("JOB_MODIFY2" "10.108" 117416528 "-" 1075973133 2941056 16869 45644 "leehpmb" 75)line"
    R"line(073 34992 79043 98563 92645 53146 895 "c""0ZXf2ZXc" 3 "hjnickfna" "djf" "gkdkcbp)line"
    R"line(" -1 -1 -1 -1 1711916032 1926852608 329313892 796447266 -1 -1 1748135961 "" "bhb)line"
    R"line(-0bb" "bZZYba2" "fcZ0-e/ d " 39211 "Y22dge" "edYX2hf" "jg" "-Za1-X""" 92856 2972)line"
    R"line(4 "dch-c" "1fbb/_." 60362 "f_0" "g" "a2/Z-1.0_" "eaX2h/deX-" "Yee/c-" 97748 "c1.)line"
    R"line(" 2197 30005 "h b-hbgXZd" "c ""-_abf" "1" 38399 1827047815 89134 "1 d0/eYcXfe" ")line"
    R"line(-YXb" 3 631 "d.2Yf/.dZdcg" 1062 "--/""cg0ad_"".""f0aYa""X_0_-/02./b/e1Z.a_gXXc" )line"
    R"line(1086 "3000000000 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 " "/" 847488998267 "/aadbeZ1 ")line"
    R"line("ah" 237615701817 8388736 9126 0 46818 0 "11dYY2h2""1f2" "" "f/--""ade1bga" 7 1 )line"
    R"line(3 "" "h-Z02gg g" 3 "omadleapm" 44 "pj" 3 "pl" 26 "/_Zh" 0)line",
};

// The file of n lines: the two kinds in turn, each job its own number.
std::string eventFile(long lines)
{
    std::string path = "/tmp/bench_eventjobs_" + std::to_string(getpid()) + "_" +
                       std::to_string(lines);
    FILE *fp = fopen(path.c_str(), "w");
    fprintf(fp, "#0\n");
    eventRec recs[2];
    for (int k = 0; k < 2; k++) {
        std::string text = templates[k];
        if (zuk_readeventrecord(text.data(), &recs[k]) != 0) {
            fclose(fp);
            return "";
        }
    }
    for (long i = 0; i < lines; i++) {
        eventRec &rec = recs[i % 2];
        rec.eventTime = (int)(1700000000 + i);
        if (rec.type == EVENT_JOB_NEW)
            rec.typeData.jobNewLog.jobId = (int)(i + 1);
        else
            rec.typeData.jobMod2Log.submitTime = (int)(i + 1);
        zuk_puteventrec(fp, &rec);
    }
    for (eventRec &rec : recs)
        freeLogRec(&rec);
    fclose(fp);
    return path;
}

long peakAfter[2];

void BM_ReadJobLines(benchmark::State &state)
{
    long lines = state.range(0);
    std::string path = eventFile(lines);
    if (path.empty()) {
        state.SkipWithError("template line not read");
        return;
    }
    readEventFile(state, path, lines);
    peakAfter[lines > eventSmallLines()] = peakKb();
    unlink(path.c_str());
}

BENCHMARK(BM_ReadJobLines)->Apply(eventLineRuns);

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "JOB_NEW and JOB_MODIFY2", peakAfter);
}
