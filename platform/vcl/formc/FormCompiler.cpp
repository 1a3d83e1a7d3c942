// orv_formc: the build's converter of a form text (".form") into the binary
// form stream that is embedded as the form's resource.
//
//   orv_formc <form text> <binary output>
//
// A text that does not parse fails the build with the file, line and reason.
#include "FormText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv_formc <form text> <binary output>\n");
        return 2;
    }
    std::ifstream Input(argv[1], std::ios::binary);
    if (!Input) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    const std::string Text((std::istreambuf_iterator<char>(Input)), std::istreambuf_iterator<char>());
    try {
        TMemoryStream Source;
        Source.WriteBuffer(Text.data(), static_cast<int>(Text.size()));
        Source.SetPosition(0);
        TMemoryStream Binary;
        ObjectTextToBinary(&Source, &Binary);
        std::ofstream Output(argv[2], std::ios::binary | std::ios::trunc);
        Output.write(reinterpret_cast<const char*>(Binary.Memory()), static_cast<std::streamsize>(Binary.Size()));
        if (!Output) {
            std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
            return 1;
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s: %s\n", argv[1], E.what());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
