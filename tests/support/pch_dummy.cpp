// Carrier of the tests' shared precompiled header.
int main()
{
    return 0;
}
