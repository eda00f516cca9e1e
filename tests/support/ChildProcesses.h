#pragma once

#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace lumo::test
{
/** The children of this process's main thread (the message thread here), as the kernel lists them: running ones and
    zombies alike, until they are reaped. */
inline std::set<int> childProcesses()
{
    std::set<int> children;
    const auto me = std::to_string (::getpid());
    std::ifstream threads ("/proc/self/task/" + me + "/children");

    for (int pid = 0; threads >> pid;)
        children.insert (pid);

    return children;
}
} // namespace lumo::test
