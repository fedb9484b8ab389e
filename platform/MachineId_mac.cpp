/*
 * Reads this Mac's hardware identifier from the I/O registry and copies it into id as UTF-8. A
 * missing service or a missing property is not a failure: the call returns true with id empty. It
 * returns false, with error set, only when the property is not a string or will not convert.
 */
#include "MachineId.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

#include <vector>

namespace Platform {

// The Mac's hardware UUID, the "IOPlatformUUID" property of the platform expert.
bool ReadMachineId(std::string& id, std::string& error)
{
    id.clear();
    // MACH_PORT_NULL selects the default main port on every macOS version.
    const io_service_t platform =
        IOServiceGetMatchingService(MACH_PORT_NULL, IOServiceMatching("IOPlatformExpertDevice"));
    if (platform == IO_OBJECT_NULL) {
        return true;
    }
    CFTypeRef value = IORegistryEntryCreateCFProperty(platform, CFSTR("IOPlatformUUID"), kCFAllocatorDefault, 0);
    // The service is done with once the property is copied; value is released on every later path.
    IOObjectRelease(platform);
    if (value == nullptr) {
        return true;
    }
    bool read = false;
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
        const auto text = static_cast<CFStringRef>(value);
        // The UTF-8 worst case for the string's length, plus one byte for the terminating null.
        const CFIndex capacity = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
        std::vector<char> buffer(static_cast<size_t>(capacity), '\0');
        read = CFStringGetCString(text, buffer.data(), capacity, kCFStringEncodingUTF8);
        if (read) {
            id = buffer.data();
        } else {
            error = "conversion du texte impossible";
        }
    } else {
        error = "la propriété n'est pas un texte";
    }
    CFRelease(value);
    return read;
}

} // namespace Platform
