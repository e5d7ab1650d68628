// Batch parameter replies with a text row of a test's own choosing.
#ifndef PEERS_BATCHD_PARAM_TEXT_H
#define PEERS_BATCHD_PARAM_TEXT_H

#include <string>

namespace peers {

// Gives text row n of the parameter replies another value in the replies
// built after the call (in the test's own child process).
void setParamRowText(int row, const std::string &text);

}  // namespace peers

#endif
