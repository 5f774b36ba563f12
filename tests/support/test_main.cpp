#include "support/test_main.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace velmoranthix::test {
namespace {

std::map<std::string, TestRunner> &registry()
{
    static std::map<std::string, TestRunner> tests;
    return tests;
}

std::string stemOf(const char *file)
{
    std::string name(file);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTest(const char *file, TestRunner run)
{
    const auto [it, added] = registry().emplace(stemOf(file), run);
    if (!added)
        std::fprintf(stderr, "test %s is registered twice\n", it->first.c_str());
    return added;
}

} // namespace velmoranthix::test

int main(int argc, char *argv[])
{
    const auto &tests = velmoranthix::test::registry();
    if (argc >= 2) {
        if (const auto it = tests.find(argv[1]); it != tests.end()) {
            // The test sees its own options only, as if it were its own program.
            std::vector<char *> args{argv[0]};
            args.insert(args.end(), argv + 2, argv + argc);
            args.push_back(nullptr);
            return it->second(argc - 1, args.data());
        }
    }
    // A program with one test runs it without naming it.
    if (tests.size() == 1)
        return tests.begin()->second(argc, argv);
    std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:\n", argv[0]);
    for (const auto &[name, run] : tests)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
