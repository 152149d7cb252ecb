# The generated Ja voice folder shared by the end-to-end tests and the
# punctuality benchmark. Guarded so either may include it first.
include(${CMAKE_CURRENT_LIST_DIR}/../audio/testkit.cmake)
if(NOT TARGET zuno_ja_voice)
  add_library(zuno_ja_voice STATIC ${CMAKE_CURRENT_LIST_DIR}/ja_voice.cpp)
  target_include_directories(zuno_ja_voice PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zuno_ja_voice PUBLIC zuno_audio_testkit)
endif()
