# The web build made the SDL2 targets already (cmake/web/WebDependencies.cmake).
