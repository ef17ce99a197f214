# Writes a man page with the release's date and version on its title line
# (.TH NAME SECTION "DATE" "ZKVEdit VERSION" ...), so that every installed
# page shows the same date:
#   cmake -DPAGE=zkv.1 -DOUTPUT=out/zkv.1 -DDATE=2026-12-22 -DVERSION=1.8 -P ManPage.cmake
foreach(name PAGE OUTPUT DATE VERSION)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "ManPage.cmake needs -D${name}=...")
  endif()
endforeach()
file(READ ${PAGE} text)
set(title "(^|\n)(\\.TH [^ \n]+ [^ \n]+) \"[^\"\n]*\" \"ZKVEdit [^\"\n]*\"")
if(NOT text MATCHES "${title}")
  message(FATAL_ERROR "${PAGE}: no title line .TH NAME SECTION \"DATE\" \"ZKVEdit VERSION\"")
endif()
string(REGEX REPLACE "${title}" "\\1\\2 \"${DATE}\" \"ZKVEdit ${VERSION}\"" text "${text}")
file(WRITE ${OUTPUT} "${text}")
