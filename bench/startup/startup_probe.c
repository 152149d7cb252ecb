/* Starts a program and reports the milliseconds from its start until its
 * first top-level window is mapped on the X display.
 *
 *   startup_probe [-c CLASS] [-t TIMEOUT_MS] -- PROGRAM [ARGS...]
 *   startup_probe -w        (waits until the display accepts clients)
 *
 * The window is recognised by its WM_CLASS instance name (default: the
 * program's file name). Without a window manager top-level windows are the
 * root's children, so the root's substructure events show every map. Once
 * its window is seen the program is asked to close it, as a window manager
 * would, and terminated if it has not ended within two seconds. Prints the
 * time on stdout; exits 1 on a timeout or failure. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* Windows that vanish between the event and our question are not errors. */
static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static int HasClass(Display* d, Window w, const char* instance) {
  XClassHint hint = {0};
  if (!XGetClassHint(d, w, &hint)) return 0;
  const int match = hint.res_name && strcmp(hint.res_name, instance) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

static void Nap(void) {
  const struct timespec ts = {0, 10 * 1000 * 1000};
  nanosleep(&ts, NULL);
}

static int Ended(pid_t child, int waits) {
  for (int i = 0; i < waits; ++i) {
    if (waitpid(child, NULL, WNOHANG) == child) return 1;
    Nap();
  }
  return 0;
}

/* The close box: WM_DELETE_WINDOW, for programs that say they take it. */
static void AskToClose(Display* d, Window w) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

static void Stop(pid_t child) {
  kill(child, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(child, NULL, WNOHANG) == child) return;
    Nap();
  }
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
}

int main(int argc, char** argv) {
  const char* instance = NULL;
  double timeoutMs = 20000;
  int i = 1;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "-w") == 0) {
      for (int tries = 0; tries < 500; ++tries) {
        Display* d = XOpenDisplay(NULL);
        if (d) {
          XCloseDisplay(d);
          return 0;
        }
        Nap();
      }
      return 1;
    } else if (strcmp(argv[i], "-c") == 0 && i + 1 < argc) {
      instance = argv[++i];
    } else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
      timeoutMs = atof(argv[++i]);
    } else if (strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc) {
    fprintf(stderr, "usage: %s [-c CLASS] [-t TIMEOUT_MS] -- PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  if (!instance) {
    const char* slash = strrchr(argv[i], '/');
    instance = slash ? slash + 1 : argv[i];
  }

  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "startup_probe: cannot open display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);

  const double start = NowMs();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }

  struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && HasClass(d, e.xmap.window, instance)) {
        const double shown = NowMs() - start;
        AskToClose(d, e.xmap.window);
        if (!Ended(child, 200)) Stop(child);
        printf("%.1f\n", shown);
        XCloseDisplay(d);
        return 0;
      }
    }
    const double left = timeoutMs - (NowMs() - start);
    if (left <= 0 || waitpid(child, NULL, WNOHANG) == child) break;
    if (poll(&pfd, 1, (int)(left < 100 ? left : 100)) < 0 && errno != EINTR) break;
  }
  fprintf(stderr, "startup_probe: no window of class \"%s\" appeared\n", instance);
  Stop(child);
  XCloseDisplay(d);
  return 1;
}
