// A program with one deliberate fault of each kind the sanitizers catch, for the tests that prove a report from a
// child process fails the test that ran it. Built in the sanitizer builds only; nothing ships it.
//
//   lumo-faulty-child FAULT [--fail]
//
// First it prints what a run that did its work prints ("done", status 0), or with --fail an error message and status
// 1, as lumo-host does; then it makes the fault, so that the report comes after everything a test looks for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
void* volatile lastAllocation = nullptr;
volatile float zero = 0.0f;
int sharedCounter = 0;

void leak()
{
    lastAllocation = std::malloc (88);
    lastAllocation = nullptr; // the only pointer to it is gone: LeakSanitizer reports it at exit
}

float divideByZero()
{
    return 1.0f / zero; // deliberate: UndefinedBehaviorSanitizer reports a float division by zero
}

int floatToInt()
{
    return static_cast<int> (1.0e20f + zero); // deliberate: far outside int
}

void race()
{
    std::thread other ([] { ++sharedCounter; });
    ++sharedCounter; // unsynchronised with the other thread's write: ThreadSanitizer reports a data race
    other.join();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: lumo-faulty-child leak|divide-by-zero|float-to-int|race [--fail]\n");
        return 2;
    }

    const auto fails = argc > 2 && std::strcmp (argv[2], "--fail") == 0;

    // Flushed now: a sanitizer ends the process without flushing what is still buffered.
    if (fails)
        std::fprintf (stderr, "cannot read input.wav: it does not exist\n");
    else
        std::printf ("done\n");

    std::fflush (nullptr);
    const auto* fault = argv[1];

    if (std::strcmp (fault, "leak") == 0)
        leak();
    else if (std::strcmp (fault, "divide-by-zero") == 0)
        std::printf ("%f\n", (double) divideByZero());
    else if (std::strcmp (fault, "float-to-int") == 0)
        std::printf ("%d\n", floatToInt());
    else if (std::strcmp (fault, "race") == 0)
        race();
    else
        return 2;

    return fails ? 1 : 0;
}
