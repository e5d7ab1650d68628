// The data sections as the reports place them.
#ifndef ZUK_DASREPORT_H
#define ZUK_DASREPORT_H

#include "zuk.h"

// The long report's data requirement and stage requirement sections.
void prtJobDataSections_(struct jobInfoEnt *job);
// The lines after a job's row in the default display.
void prtJobDataLines_(struct jobInfoEnt *job, int displayFormat);

#endif
