# The web build made the SDL2_ttf targets already (cmake/web/WebDependencies.cmake).
