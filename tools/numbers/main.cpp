// korvanex-numbers: reads number commands on standard input, one per line,
// and writes one result line for each (see number_commands.h).

#include <iostream>
#include <string>

#include "number_commands.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << korvanex::run_number_command(line) << '\n';
        // A caller that waits for each result gets it before the next command.
        if (std::cin.rdbuf()->in_avail() == 0) std::cout.flush();
    }
}
