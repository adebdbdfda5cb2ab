// An empty program. Linked with every object of one library and nothing but
// the libraries that library declares it uses, it builds only when each
// symbol the library needs comes from its declared dependencies.
int main() { return 0; }
