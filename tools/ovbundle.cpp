// Builds bundle files from a source folder. The bundle format arrives with the
// asset manager; until then the tool says so and stops.

#include <iostream>

int main() {
    std::cerr << "ovbundle: building bundles is not available yet in this build\n";
    return 1;
}
