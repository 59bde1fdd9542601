# The settings store: GLib only, so the data library and its tests need no GTK.
add_library(ordwell_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/KeyValueUtility.cpp)
target_include_directories(ordwell_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ordwell_settings PUBLIC PkgConfig::GLIB)
