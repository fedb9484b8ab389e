// Writes the settings of a demo run into the user's settings store (the demo
// points it at a throwaway folder): the router's address and its password in
// the stored form, exactly as the application stores them.
//   kestrane-demo-settings ADDRESS PASSWORD

#include "ModuleLivebox.h"
#include "Settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrane-demo-settings ADDRESS PASSWORD\n");
        return 2;
    }

    ModuleLivebox::SaveURLToPrefs(argv[1]);
    ModuleLivebox::SavePasswordToPrefs(argv[2]);

    // Read back through the application's own loaders.
    ModuleLivebox::Testing::Reset();
    ModuleLivebox::LoadURLFromPrefs();
    if (ModuleLivebox::CurrentURL() != ModuleLivebox::CleanURL(argv[1]) || !ModuleLivebox::LoadPasswordFromPrefs()) {
        std::fprintf(stderr, "kestrane-demo-settings: the settings could not be written or read back\n");
        return 1;
    }
    return 0;
}
