// The data sections of the job reports: a job's stage-in records (files and
// folders with size and time, or tags) and its stage requirement, in the long
// form, the default table (columns cut from the left with "*") and the wide
// table (written whole, never wrapped).
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.report.h"

enum { FORM_TABLE = 0, FORM_LONG = 1, FORM_WIDE = 2 };

#define STIN_TAG_BIT 2
#define FILE_COL 52
#define SIZE_COL 12
#define TAG_COL 78

// The last width-1 characters behind a "*" when the text is wider.
static std::string cutLeft(const std::string &text, size_t width)
{
    if (text.size() <= width)
        return text;
    return "*" + text.substr(text.size() - (width - 1));
}

static std::string fileColumn(const struct stinFile *f)
{
    if (f->host != NULL && f->host[0] != '\0')
        return std::string(f->host) + ":" + f->name;
    return f->name;
}

static std::string stinSizeText(const struct stinFile *f)
{
    return (int64_t)f->size >= 0 ? dataSize2String((int64_t)f->size, 0) : "-";
}

static std::string timeText(const struct stinFile *f, int layout)
{
    if (f->modifyTime <= 0)
        return "-";
    time_t t = f->modifyTime;
    return i18n_ctime(zo_catd, layout, &t);
}

void prtJobDataStagingInfo(struct stinFile *files, int count, int header, int form)
{
    if (header) {
        prtLine("\n");
        prtLine(" DATA REQUIREMENTS:");
        if (count <= 0 || files == NULL) {
            prtLine(" -\n");
            return;
        }
    }
    prtLine("\n");
    if (files == NULL)
        return;
    bool tags = (files[0].options & STIN_TAG_BIT) != 0;
    if (form == FORM_LONG) {
        int layout = zukDisplayYear ? 1 : 3;
        for (int i = 0; i < count; i++) {
            const struct stinFile *f = &files[i];
            if (f->name == NULL)
                continue;
            if (tags) {
                prtLinef_(" %s: %-s", "TAG", f->name);
                prtLine("\n");
                continue;
            }
            prtLinef_("\n %s: %s", "FILE", fileColumn(f).c_str());
            prtLinef_("\n %s: %s", "SIZE", stinSizeText(f).c_str());
            prtLinef_("\n %s: %s", "MODIFIED", timeText(f, layout).c_str());
            prtLine("\n");
        }
        return;
    }
    bool wide = form == FORM_WIDE;
    if (tags) {
        prtLinef_("%s\n", " TAG");
        for (int i = 0; i < count; i++) {
            if (files[i].name == NULL)
                continue;
            if (wide)
                outPrintf_(stdoutBuffer_, " %-78s\n", files[i].name);
            else
                prtLinef_(" %-78.78s\n", cutLeft(files[i].name, TAG_COL).c_str());
        }
        return;
    }
    prtLinef_(" %-52s %-12s %-12s\n", "FILE", "SIZE", "MODIFIED");
    for (int i = 0; i < count; i++) {
        const struct stinFile *f = &files[i];
        if (f->name == NULL)
            continue;
        std::string file = fileColumn(f), size = stinSizeText(f), when = timeText(f, 4);
        if (wide)
            outPrintf_(stdoutBuffer_, " %-52s %-12s %-12s\n", file.c_str(), size.c_str(), when.c_str());
        else
            prtLinef_(" %-52.52s %-12.12s %-12.12s\n", cutLeft(file, FILE_COL).c_str(),
                      cutLeft(size, SIZE_COL).c_str(), when.c_str());
    }
    prtLine("\n");
}

void prtJobStageReq(const char *text, int header, int form)
{
    if (text == NULL)
        return;
    int64_t lo = 0, hi = 0;
    char *in = NULL, *out = NULL;
    if (parseStageReq(text, &lo, &hi, &in, &out) != 0) {
        free(in);
        free(out);
        return;
    }
    if (header) {
        prtLine(" STAGE REQUIREMENTS:");
        prtLine("\n");
    }
    if (lo == 0 && hi == 0)
        prtLinef_(" %s: %-s", "STORAGE", "-");
    else if (lo == hi)
        prtLinef_(" %s: %-lld", "STORAGE", (long long)lo);
    else
        prtLinef_(" %s: %-lld, %-lld", "STORAGE", (long long)lo, (long long)hi);
    prtLine("\n");
    std::string inText = in != NULL ? in : "-", outText = out != NULL ? out : "-";
    if (form == FORM_LONG) {
        prtLinef_(" %s: %-s", "STAGE-IN", inText.c_str());
        prtLine("\n");
        prtLinef_(" %s: %-s", "STAGE-OUT", outText.c_str());
        prtLine("\n");
    } else if (form == FORM_WIDE) {
        outPrintf_(stdoutBuffer_, " %s: %s", "STAGE-IN", inText.c_str());
        prtLine("\n");
        outPrintf_(stdoutBuffer_, " %s: %s", "STAGE-OUT", outText.c_str());
        prtLine("\n");
        prtLine("\n");
    } else {
        // Both lines end within 79 columns.
        prtLinef_(" %s: %s", "STAGE-IN", cutLeft(inText, 68).c_str());
        prtLine("\n");
        prtLinef_(" %s: %s", "STAGE-OUT", cutLeft(outText, 67).c_str());
        prtLine("\n");
        prtLine("\n");
    }
    free(in);
    free(out);
}

static const char *stageText(const struct jobInfoEnt *job)
{
    if ((job->submit.options4 & SUB4_STAGE) == 0)
        return NULL;
    return get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_STAGE);
}

void prtJobDataSections_(struct jobInfoEnt *job)
{
    if ((job->submit.options4 & SUB4_DATA_REQ) != 0)
        prtJobDataStagingInfo(job->stinFile, job->numStinFile, 1, FORM_LONG);
    prtLine("\n");
    const char *stage = stageText(job);
    if (stage != NULL)
        prtJobStageReq(stage, 1, FORM_LONG);
}

void prtJobDataLines_(struct jobInfoEnt *job, int displayFormat)
{
    if ((job->submit.options4 & SUB4_DATA_REQ) != 0)
        prtJobDataStagingInfo(job->stinFile, job->numStinFile, 0, (displayFormat & 0x2) != 0 ? FORM_WIDE : FORM_TABLE);
    else
        prtLine("\n");
    const char *stage = stageText(job);
    if (stage != NULL)
        prtJobStageReq(stage, 0, displayFormat);
}
