/*
 * Turns a delivered settings stream into lines of text. The file name taken from the URL decides
 * the way: a plain name is read straight from the stream, while a container is copied to a
 * temporary folder, unpacked by the OrvCrypt application object and read from the unpacked file.
 */
#include "OrvQueryIniSignature.h"

#include "OrvClasses.h"
#include "OrvCrypt_TLB.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "Streams.h"
#include "SysUtils.h"

namespace {

constexpr char16_t ContainerExtension[] = u".orvcrypt";

// The strict comparison demands at least one character before the 9-character extension, so the
// name left after cutting it off is not empty.
bool IsContainerName(const WideString& Name)
{
    const std::size_t n = std::char_traits<char16_t>::length(ContainerExtension);
    return Name.size() > n && WideSameText(Name.substr(Name.size() - n), ContainerExtension);
}

// Deletes the folder however the check ends.
struct TTempFolderOwner {
    WideString Folder;
    ~TTempFolderOwner() { DeleteGarbageCollectedFolder(Folder); }
};

} // namespace

WideString GetUrlFileName(const WideString& Url)
{
    const auto slash = Url.find_last_of(u"\\/");
    return slash == WideString::npos ? Url : Url.substr(slash + 1);
}

WideString SafeSettingsFileName(const WideString& Url)
{
    // The query goes first because it may hold slashes itself: "get?file=../../x.orvcrypt" must
    // give "get", not "x.orvcrypt".
    WideString name = Url.substr(0, Url.find_first_of(u"?#"));
    name = GetUrlFileName(name);
    for (std::size_t dots; (dots = name.find(u"..")) != WideString::npos;)
        name.erase(dots, 2);
    WideString safe;
    for (char16_t c : name)
        if (c >= 0x20 && c != 0x7F && WideString(u"<>:\"/\\|?*").find(c) == WideString::npos)
            safe += c;
    return safe;
}

void TestQueryIniSignature(const WideString& Url, const WideString& OrganizationName, TStream* Stream,
                           TOrvStrings* Lines)
{
    const WideString name = SafeSettingsFileName(Url);
    if (!IsContainerName(name)) {
        Stream->SetPosition(0);
        Lines->LoadFromStream(Stream, true);
        return;
    }
    std::unique_ptr<IOrvCryptApp> app = CoOrvCryptApp::Create();
    TTempFolderOwner folder{CreateGarbageCollectedTempPath()};
    const WideString container = folder.Folder + name;
    {
        TOrvMemoryStream copy;
        Stream->SetPosition(0);
        // A count of 0 means the whole source stream.
        copy.CopyFrom(Stream, 0);
        copy.SaveToFile(container);
    }
    app->ExtractFileFromOrvCryptFile(
        container, u"Would you like to use authentication instructions for:\r\n  " + OrganizationName, false);
    // The unpacked file is expected beside the container, without the extension:
    // "Acme.ini.orvcrypt" gives "Acme.ini".
    const WideString extracted = container.substr(0, container.size() - std::char_traits<char16_t>::length(ContainerExtension));
    ForceFileExists(extracted);
    Lines->LoadFromFile(extracted);
}
