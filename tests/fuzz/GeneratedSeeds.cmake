# Inputs too large to keep in the repository, written at configure time into
# <build>/tests/fuzz/generated/<target>/ and replayed with the committed corpus.
# An input named in KESTRANE_FUZZ_KNOWN_CRASHERS ("<target>/<file>") still crashes
# its target: it goes to generated-known-crashers/<target>/ instead, which is not
# replayed, until the fault is mended.
set(KESTRANE_FUZZ_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(KESTRANE_FUZZ_GENERATED_CRASHERS ${CMAKE_CURRENT_BINARY_DIR}/generated-known-crashers)
file(REMOVE_RECURSE ${KESTRANE_FUZZ_GENERATED} ${KESTRANE_FUZZ_GENERATED_CRASHERS})

function(kestrane_fuzz_seed target file content)
  if("${target}/${file}" IN_LIST KESTRANE_FUZZ_KNOWN_CRASHERS)
    file(WRITE ${KESTRANE_FUZZ_GENERATED_CRASHERS}/${target}/${file} "${content}")
  else()
    file(WRITE ${KESTRANE_FUZZ_GENERATED}/${target}/${file} "${content}")
  endif()
endfunction()

# A device record with a member nested 100 000 levels deep (about 200 kB).
string(REPEAT "[" 100000 open)
string(REPEAT "]" 100000 close)
set(deep "{\"result\":{\"status\":[{\"Key\":\"AA:BB:CC:DD:EE:01\",\"Name\":\"Profond\",\"Active\":true,\"Tags\":\"lan edev mac physical eth\",\"Extra\":${open}${close}}]}}")
kestrane_fuzz_seed(reply deep-member.json "${deep}")
kestrane_fuzz_seed(devices deep-member.json "${deep}")

# A login reply whose contextID is 1 MB long.
string(REPEAT "A" 1048576 huge)
kestrane_fuzz_seed(reply login-huge-contextid.json
  "{\"status\":0,\"data\":{\"contextID\":\"${huge}\",\"username\":\"admin\",\"groups\":\"http,admin\"}}")

# One record more than the devices list holds (ModuleLivebox::kMaxDevices, 100 000):
# refused as it is read.
string(REPEAT "{}," 100000 records)
kestrane_fuzz_seed(devices too-many-records.json "{\"result\":{\"status\":[${records}{}]}}")

# No seed at ReplyRead::kMaxValues (2 Mi values): the target takes seconds over one,
# half a minute under the sanitizers. ParseReply.RepliesPastTheLimitsAreUnreadable
# reads a reply at that count, and the limits' edges with lowered limits.

# The information tabs: 1 000 radios that all pair with one access point of six
# 100 kB texts, and 1 000 guest access points, every reply the same (about 600 kB).
string(REPEAT "é" 50000 long)
set(radios "")
set(guests "")
foreach(a RANGE 9)
  foreach(b RANGE 9)
    foreach(c RANGE 9)
      string(APPEND radios "\"${a}${b}${c}X\":{},")
      string(APPEND guests "\"g${a}${b}${c}\":{},")
    endforeach()
  endforeach()
endforeach()
set(accesspoint "{\"MACAddress\":\"${long}\",\"SSID\":\"${long}\",\"Security\":{\"ModeEnabled\":\"${long}\",\"KeyPassPhrase\":\"${long}\"},\"WPS\":{\"ConfigMethodsEnabled\":\"${long}\"},\"MACFiltering\":{\"Mode\":\"${long}\"}}")
kestrane_fuzz_seed(info_tabs shared-access-point.txt
  "{\"result\":{\"status\":{\"wlanradio\":{${radios}\"Y\":{}},\"wlanvap\":{${guests}\"vapXpriv0\":${accesspoint}}}}}")
