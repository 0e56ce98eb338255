// One Java machine for the seals of a whole run. Started as
//   java -jar SealLauncher.jar TOOL.jar
// it loads the seal tool's jar once, answers "ready" on its standard output,
// and then calls the tool's entry point (the Main-Class of its manifest) for
// each file named on its standard input, one path a line, exactly as
// `java -jar TOOL.jar FILE` would. For each file it answers one line: the
// tool's exit status ("0" when the entry point returned, the status given to
// System.exit, "1" when it threw). What the tool itself prints goes to the
// standard error, never into the answers.
//
// A System.exit of the tool is caught where the Java machine lets a security
// manager catch it; where it does not, the exit ends the launcher with the
// tool's status, which the caller takes as that file's answer before starting
// another launcher. A tool that cannot be loaded ends the launcher before
// "ready" (status 65): the caller then runs the tool once per file as before.
import java.io.BufferedReader;
import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.security.Permission;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import java.util.jar.Manifest;

public final class SealLauncher {
  private static final class ExitCaught extends SecurityException {
    private static final long serialVersionUID = 1L;
    final int status;

    ExitCaught(int status) {
      super("exit " + status);
      this.status = status;
    }
  }

  private static volatile boolean catchingExit = false;

  @SuppressWarnings("removal")
  private static void catchExits() {
    try {
      System.setSecurityManager(new SecurityManager() {
        @Override
        public void checkExit(int status) {
          if (catchingExit) throw new ExitCaught(status);
        }

        @Override
        public void checkPermission(Permission p) {}

        @Override
        public void checkPermission(Permission p, Object context) {}
      });
    } catch (UnsupportedOperationException | SecurityException e) {
      // This Java machine lets no one catch an exit: the tool's exit ends us.
    }
  }

  private static Method entryPoint(File jar) throws Exception {
    String mainClass;
    try (JarFile file = new JarFile(jar)) {
      Manifest manifest = file.getManifest();
      mainClass = manifest == null ? null
                                   : manifest.getMainAttributes().getValue(Attributes.Name.MAIN_CLASS);
    }
    if (mainClass == null) throw new IllegalArgumentException(jar + ": no Main-Class");
    URLClassLoader loader =
        new URLClassLoader(new URL[] {jar.toURI().toURL()}, SealLauncher.class.getClassLoader());
    Thread.currentThread().setContextClassLoader(loader);
    Method main = Class.forName(mainClass.trim(), true, loader).getMethod("main", String[].class);
    main.setAccessible(true);
    return main;
  }

  public static void main(String[] args) throws Exception {
    PrintStream answers = new PrintStream(new FileOutputStream(FileDescriptor.out), true, "UTF-8");
    BufferedReader requests =
        new BufferedReader(new InputStreamReader(new FileInputStream(FileDescriptor.in), "UTF-8"));
    // The tool reads and writes the standard streams as if alone: not ours.
    System.setOut(System.err);
    System.setIn(new ByteArrayInputStream(new byte[0]));
    if (args.length != 1) {
      System.err.println("usage: java -jar SealLauncher.jar TOOL.jar");
      System.exit(64);
    }
    Method entry;
    try {
      entry = entryPoint(new File(args[0]));
    } catch (Exception | LinkageError e) {
      System.err.println(e);
      System.exit(65);
      return;
    }
    catchExits();
    answers.println("ready");
    String file;
    while ((file = requests.readLine()) != null) {
      int status = 0;
      catchingExit = true;
      try {
        entry.invoke(null, (Object) new String[] {file});
      } catch (InvocationTargetException e) {
        Throwable cause = e.getCause();
        status = cause instanceof ExitCaught ? ((ExitCaught) cause).status : 1;
        if (status == 1) cause.printStackTrace();
      } catch (ExitCaught e) {
        status = e.status;
      } catch (Exception | LinkageError e) {
        e.printStackTrace();
        status = 1;
      } finally {
        catchingExit = false;
      }
      System.err.flush();
      answers.println(status);
    }
    System.exit(0);
  }
}
