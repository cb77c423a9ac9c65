#include <cstdio>

int main()
{
    std::fputs("usage: velquon-cli VERB ...\n", stderr);
    return 2;
}
