// The devserver's own sources live beside this file.
namespace DevServer {
int interfaceVersion() { return 1; }
}
