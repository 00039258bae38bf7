#include "shell/StartProcedure.h"

int main(int argc, char **argv)
{
    return tolva::shell::runMain(argc, argv);
}
