// vardolin: optical response of a substrate covered by supported islands.
int main() { return 0; }
