#include <cstdio>

int main(int argc, char** argv) {
    std::puts("tankbattle: runtime not built yet");
    return 0;
}
