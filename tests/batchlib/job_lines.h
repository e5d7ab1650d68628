// Whole job event lines for the history walks: a line of the job line
// oracle (tests/data/events/job_oracle.py) read into a record, given the
// job id asked for and written back by the library's writer.
#ifndef JOB_LINES_H
#define JOB_LINES_H

#include <string.h>

#include <map>
#include <sstream>
#include <string>

#include "event_lines.h"
#include "test_support.h"
#include "zuk.h"

namespace joblines {

// The first oracle line of the type at version 10.108.
inline std::string oracleLine(const std::string &type)
{
    static std::map<std::string, std::string> lines;
    if (lines.empty()) {
        std::istringstream in(testsupport::run(std::string("python3 ") + TEST_DATA_DIR +
                                               "/events/job_oracle.py 47 2>/dev/null"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("L \"", 0) != 0 || line.find("\" \"10.108\" ") == std::string::npos)
                continue;
            std::string name = line.substr(3, line.find('"', 3) - 3);
            lines.emplace(name, line.substr(2));
        }
    }
    return lines[type];
}

// The line of the type for the job; JOB_NEW takes its source cluster and
// id too, and every line the time given.
inline std::string jobLine(const std::string &type, int jobId, int time = 1700000000,
                           const char *srcCluster = nullptr, int64_t srcJobId = 0, int idx = 0)
{
    eventRec rec;
    std::string line = oracleLine(type);
    EXPECT_EQ(evlines::readLine(line, &rec), 0) << type << ": " << zukEventErrMsg;
    rec.eventTime = time;
    switch (rec.type) {
    case EVENT_JOB_NEW:
        rec.typeData.jobNewLog.jobId = jobId;
        rec.typeData.jobNewLog.idx = idx;
        free(rec.typeData.jobNewLog.srcCluster);
        rec.typeData.jobNewLog.srcCluster = strdup(srcCluster != nullptr ? srcCluster : "");
        rec.typeData.jobNewLog.srcJobId = srcJobId;
        break;
    case EVENT_JOB_START:
        rec.typeData.jobStartLog.jobId = jobId;
        break;
    case EVENT_JOB_STATUS:
        rec.typeData.jobStatusLog.jobId = jobId;
        break;
    case EVENT_JOB_FINISH:
        rec.typeData.jobFinishLog.jobId = jobId;
        break;
    default:
        ADD_FAILURE() << "no job id for " << type;
    }
    std::string out = evlines::writeLine(&rec);
    freeLogRec(&rec);
    return out;
}

// The line as the forwarding daemon writes it, scrambled.
inline std::string scrambled(const std::string &plainLine)
{
    eventRec rec;
    EXPECT_EQ(evlines::readLine(plainLine, &rec), 0);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    EXPECT_EQ(zuk_puteventrec_encrypt(fp, &rec), 0);
    fclose(fp);
    std::string out(buf, len);
    free(buf);
    freeLogRec(&rec);
    EXPECT_EQ(out[0], '_');
    return out;
}

}  // namespace joblines

#endif
