/* The batch client library: transport to the master batch daemon, job
 * codecs, the job query and the services of the other batch commands.
 * Every public zuk_ function and the shared batch records are declared here. */
#ifndef ZUK_H
#define ZUK_H

#include "zo.h"

#endif /* ZUK_H */
