cmake_minimum_required(VERSION 3.25)
# The game's folders driving/, world/ and progress/ share one layer, so the compiler cannot
# keep them apart; this probe does, as a test (cmake -DSRC=<src> -P GameFolderIncludes.cmake).
# They include one way, headers and sources alike: progress/ may include world/ and
# driving/, world/ may include driving/, driving/ includes neither. Where a lower folder
# has to reach a higher one, it does so through an event of driving/ (the run's beginning
# and its leaving and the mission's notice in RunRules.h, the horn in PlayerController).
set(folders driving world progress)  # lowest first
set(faults "")
foreach(folder ${folders})
  list(FIND folders ${folder} rank)
  file(GLOB files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${SRC} ${f})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](driving|world|progress)/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" to "${header}")
      list(FIND folders ${to} toRank)
      if(toRank GREATER rank)
        list(APPEND faults "${rel} includes ${header}: ${folder}/ includes only its own folder and the ones below it (driving <- world <- progress)")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the game folders include one way: driving <- world <- progress")
