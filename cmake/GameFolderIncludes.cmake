cmake_minimum_required(VERSION 3.25)
# The game's folders driving/, world/ and progress/ share one layer, so the compiler cannot
# keep them apart; this probe does, as a test (cmake -DSRC=<src> -P GameFolderIncludes.cmake):
#  - a header of one of them includes no header of the other two, except the run-wide
#    driving/RunRules.h and driving/RunState.h, so the headers include one way;
#  - a source file of one of them includes a header of another only where listed below.
#    Those are the components' calls into one another that still go both ways between
#    the folders (the bus and the run's screen call the kids, the score and the missions;
#    the traffic and the score read the bus): a new one fails here, and one taken away is
#    to be taken off the list.
set(folders driving world progress)
set(shared "driving/RunRules.h" "driving/RunState.h")
set(known
  "driving/PlayerController.cpp > world/KidGroup.h"
  "driving/PlayerController.cpp > world/KidManager.h"
  "driving/PlayerController.cpp > progress/BalancingLibrary.h"
  "driving/PlayerController.cpp > progress/ScoreManager.h"
  "driving/UIManager.cpp > progress/AndroidBackButtonHandler.h"
  "driving/UIManager.cpp > progress/MissionManager.h"
  "driving/UIManager.cpp > progress/ScoreManager.h"
  "world/AIBusController.cpp > driving/CarControl.h"
  "world/AIBusController.cpp > driving/PlayerController.h"
  "world/AIController.cpp > driving/CarControl.h"
  "world/AIController.cpp > driving/PlayerController.h"
  "world/AIManager.cpp > driving/CarControl.h"
  "world/AIManager.cpp > driving/PlayerController.h"
  "world/FuelObject.cpp > driving/PlayerController.h"
  "world/FuelObject.cpp > driving/UIManager.h"
  "world/GameManager.cpp > driving/PlayerController.h"
  "world/GameManager.cpp > driving/UIManager.h"
  "world/KidGroup.cpp > driving/PlayerController.h"
  "world/SalipManager.cpp > driving/CarControl.h"
  "world/TakeOver.cpp > driving/CarControl.h"
  "world/TutorialManager.cpp > driving/CarControl.h"
  "world/TutorialManager.cpp > driving/PlayerController.h"
  "world/TutorialManager.cpp > driving/UIManager.h"
  "world/AIManager.cpp > progress/ScoreManager.h"
  "world/GameManager.cpp > progress/MissionManager.h"
  "world/GameManager.cpp > progress/ScoreManager.h"
  "world/SalipManager.cpp > progress/ScoreManager.h"
  "progress/MissionManager.cpp > driving/PlayerController.h"
  "progress/ScoreManager.cpp > driving/CarControl.h"
  "progress/ScoreManager.cpp > driving/PlayerController.h"
  "progress/UIDashBoard.cpp > driving/CarControl.h"
  "progress/UIDashBoard.cpp > driving/PlayerController.h"
  "progress/MissionManager.cpp > world/SalipManager.h"
  "progress/RunStatistics.cpp > world/AIController.h"
  "progress/RunStatistics.cpp > world/AIManager.h"
  "progress/RunStatistics.cpp > world/KidManager.h"
  "progress/RunStatistics.cpp > world/SalipManager.h"
)
set(faults "")
foreach(folder ${folders})
  file(GLOB files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${SRC} ${f})
    file(STRINGS ${f} lines REGEX "^#include \"(driving|world|progress)/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" to "${header}")
      if(to STREQUAL folder OR header IN_LIST shared)
        continue()
      endif()
      if(rel MATCHES "\\.h$")
        list(APPEND faults "${rel} includes ${header}: a header includes only its own folder and the run-wide headers")
      elseif(NOT "${rel} > ${header}" IN_LIST known)
        list(APPEND faults "${rel} includes ${header}: a new include across the game's folders")
      endif()
    endforeach()
  endforeach()
endforeach()
foreach(entry ${known})
  string(REGEX REPLACE " > .*" "" rel "${entry}")
  string(REGEX REPLACE ".* > " "" header "${entry}")
  file(STRINGS ${SRC}/${rel} still REGEX "^#include \"${header}\"")
  if(NOT still)
    list(APPEND faults "${entry} is gone: take it off the list of GameFolderIncludes.cmake")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the game folders' headers include one way; no new include across them")
