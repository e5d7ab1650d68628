// A hosting daemon's side of the live reconfiguration engine, for tests: it
// registers the identity switches and the read-file function, registers
// files and object types, and reads a file into the model line by line as
// a daemon's configuration reader would.
#ifndef LIVECONF_HOST_H
#define LIVECONF_HOST_H

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <string>

#include "lib.liveconfinit.h"

namespace livehost {

struct State {
    std::map<std::string, std::string> paths;   // base name -> file the daemon read
    int toManager = 0;
    int toBatch = 0;
    int resets = 0;
};

inline State &state()
{
    static State s;
    return s;
}

inline void toManager() { state().toManager++; }
inline void toBatch() { state().toBatch++; }

inline char *whichFile(const char *name)
{
    static std::string buf;
    if (name == nullptr) {
        state().resets++;
        return nullptr;
    }
    auto it = state().paths.find(name);
    if (it == state().paths.end())
        return nullptr;
    buf = it->second;
    return buf.data();
}

inline void registerHost()
{
    state() = State();
    LiC_registerChUserFunc(toManager, toBatch);
    LiC_registerwhichFileReadingFunc(whichFile);
}

// Registers a file of the model and the path the daemon read it from.
inline int addFile(int fileId, const std::string &baseName, const std::string &path)
{
    state().paths[baseName] = path;
    return LiC_registerLineList(fileId, listCreate(baseName.c_str()));
}

inline int addType(int objectType, const char *sectionName, int fileId, const char *fileName)
{
    operationEntry *op = (operationEntry *)calloc(1, sizeof(*op));
    op->objectType = objectType;
    op->sectionName = strdup(sectionName);
    op->fileId = fileId;
    op->fileName = strdup(fileName);
    return LiC_registerOperation(op);
}

// Feeds the file's physical lines to the engine's reader, all in effect.
inline void readIntoModel(int fileId, const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        LiC_lineListenerFunc(fileId, line.c_str(), 1);
    LiC_flushReader_();
}

// Sets the engine up in work (role kvd) with a users file holding users and
// user groups and a queues file, both read into the model.
inline bool startUsersAndQueues(const std::string &work, const std::string &users, const std::string &queues)
{
    if (LiC_confMappingInit(work.c_str(), 0, "kvd") != 0 || addFile(1, "zuk.users", users) != 0 ||
        addFile(2, "zuk.queues", queues) != 0 || addType(LIC_OBJ_USER, "User", 1, "zuk.users") != 0 ||
        addType(LIC_OBJ_USERGROUP, "UserGroup", 1, "zuk.users") != 0 ||
        addType(LIC_OBJ_QUEUE, "Queue", 2, "zuk.queues") != 0)
        return false;
    readIntoModel(1, users);
    readIntoModel(2, queues);
    return true;
}

} // namespace livehost

#endif
