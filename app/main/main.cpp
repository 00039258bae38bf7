#include "common/ProcessSettings.h"
#include "shell/StartProcedure.h"

#include "tolva_version.h"

// The version marker the launcher reads from this file without running it.
extern "C" __attribute__((used)) const char tolva_version_marker[] = TOLVA_VERSION_MARKER;

int main(int argc, char **argv)
{
    tolva::applyProcessSettings();
    return tolva::shell::runMain(argc, argv);
}
