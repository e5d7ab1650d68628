// The driver of a fuzz target outside libFuzzer: it runs the target once on
// every file named on its command line, or found in a directory named
// there, in name order, so that the sanitized test build replays the kept
// inputs of tests/data/fuzz/ with the compiler's own sanitizers. A target's
// initialisation runs first, as libFuzzer runs it.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

void collect(const std::string &path, std::vector<std::string> *files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        fprintf(stderr, "replay: %s: cannot be read\n", path.c_str());
        files->push_back(path);  // reported as unreadable when run
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        files->push_back(path);
        return;
    }
    std::vector<std::string> names;
    DIR *d = opendir(path.c_str());
    for (struct dirent *e; d != NULL && (e = readdir(d)) != NULL;)
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    if (d != NULL)
        closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string &n : names)
        collect(path + "/" + n, files);
}

}  // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize != NULL)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++)
        collect(argv[i], &files);
    int unreadable = 0;
    for (const std::string &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            unreadable++;
            continue;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A block of exactly the input's size, never a null pointer (as
        // libFuzzer hands them), so that the sanitizers see a read past its
        // end.
        uint8_t *exact = new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), exact);
        LLVMFuzzerTestOneInput(exact, bytes.size());
        delete[] exact;
    }
    printf("replayed %zu inputs\n", files.size() - (size_t)unreadable);
    return unreadable == 0 ? 0 : 1;
}
