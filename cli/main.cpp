#include <cstdio>

int main() {
    std::puts("scrivette-cli: not built yet");
    return 0;
}
