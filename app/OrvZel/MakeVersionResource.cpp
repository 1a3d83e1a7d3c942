// Writes the version resource of a program: make_version_resource <file>
// <major> <minor> <release> <build> <product name>.
#include "UnicodeText.h"
#include "VersionResource.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

// Turns the command line into a version resource block and writes it to the named file, returning
// 2 for a wrong argument count and 1 when writing fails.
int main(int argc, char** argv)
{
    // Six arguments plus the program's own name.
    if (argc != 7) {
        std::fprintf(stderr, "usage: make_version_resource FILE MAJOR MINOR RELEASE BUILD PRODUCT\n");
        return 2;
    }
    TVersionResource Resource;
    for (int Part = 0; Part < 4; ++Part)
        Resource.FileVersion[Part] = static_cast<Word>(std::atoi(argv[2 + Part]));
    // The text joins the parts as typed, so "01" stays "01" here but is the number 1 above.
    const WideString Version = Utf8ToUtf16(std::string(argv[2]) + "." + argv[3] + "." + argv[4] + "." + argv[5]);
    const WideString Product = Utf8ToUtf16(argv[6]);
    Resource.StringTables.push_back({0x040904B0,
                                     {{u"CompanyName", u"Orv"},
                                      {u"FileDescription", Product},
                                      {u"FileVersion", Version},
                                      {u"ProductName", Product},
                                      {u"ProductVersion", Version}}});
    // The same language and code page as the table's key, with the two halves swapped.
    Resource.Translations.push_back(0x04B00409);
    const std::vector<Byte> Block = BuildVersionResource(Resource);
    std::ofstream Out(argv[1], std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Block.data()), static_cast<std::streamsize>(Block.size()));
    // A failed open also leaves the stream in error, so it ends here with 1.
    return Out ? 0 : 1;
}
