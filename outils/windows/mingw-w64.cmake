# Chaîne de compilation croisée vers Windows 64 bits (mingw-w64 de Debian, threads POSIX
# pour std::thread et std::mutex). Sert au préfixe des bibliothèques comme au projet.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

# Le préfixe des bibliothèques construites pour Windows (voir prefixe.sh).
if(NOT ONDREL_PREFIXE_WINDOWS AND DEFINED ENV{ONDREL_PREFIXE_WINDOWS})
  set(ONDREL_PREFIXE_WINDOWS "$ENV{ONDREL_PREFIXE_WINDOWS}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ONDREL_PREFIXE_WINDOWS})
list(APPEND CMAKE_PREFIX_PATH ${ONDREL_PREFIXE_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
